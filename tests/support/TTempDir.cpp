/*
 * Ties a temporary folder's lifetime to an object's.
 */
#include "TTempDir.h"

#include "Fixtures.h"

// If this throws, the destructor never runs.
TTempDir::TTempDir() : path_(fixtures::MakeTempDir()) {}

TTempDir::~TTempDir() {
  fixtures::RemoveTree(path_);
}
