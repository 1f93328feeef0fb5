/*
 * Keeps the tree of ownership: a component joins its owner's list when constructed and leaves it
 * when destroyed. Lookup by name covers directly owned components only, not those further down.
 */
#include "TComponent.h"

#include <algorithm>

TComponent::TComponent(TComponent* owner) : owner_(owner) {
  if (owner_ != nullptr) owner_->Insert(this);
}

TComponent::~TComponent() {
  DestroyComponents();
  if (owner_ != nullptr) owner_->Remove(this);
}

void TComponent::DestroyComponents() {
  // The last entry is read afresh on each pass, since a child's destructor shrinks the list and
  // may delete siblings too; a held iterator would be left dangling.
  while (!components_.empty()) {
    TComponent* last = components_.back();
    delete last;  // its destructor removes it from components_
  }
}

TComponent* TComponent::FindComponent(std::string_view name) const {
  for (TComponent* c : components_) {
    if (c->Name() == name) return c;
  }
  return nullptr;
}

bool TComponent::SetProperty(const std::string& name, const TPropValue& value) {
  if (name == "Name" && value.kind == TPropValue::Kind::String) {
    SetName(value.text);
    return true;
  }
  return false;
}

bool TComponent::SetNotifyEvent(const std::string&, TNotifyEvent) {
  return false;
}

void TComponent::Insert(TComponent* component) {
  components_.push_back(component);
}

void TComponent::Remove(TComponent* component) {
  auto it = std::find(components_.begin(), components_.end(), component);
  if (it != components_.end()) components_.erase(it);
}
