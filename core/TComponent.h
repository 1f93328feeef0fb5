#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "TObject.h"
#include "TPropValue.h"

// A component belongs to its owner: destroying the owner destroys everything it owns,
// last created first.
class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;

  TComponent* Owner() const { return owner_; }
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  const std::vector<TComponent*>& Components() const { return components_; }
  TComponent* FindComponent(std::string_view name) const;

  // Sets one stored property from the window description. Returns false for a name the
  // component does not know, so the reader can report it.
  virtual bool SetProperty(const std::string& name, const TPropValue& value);

  // Binds one notify event named in the window description; false when the component has
  // no such event.
  virtual bool SetNotifyEvent(const std::string& name, TNotifyEvent handler);

  // Called once the whole window description has been read.
  virtual void Loaded() {}

 protected:
  // Destroys the owned components now (last first); for classes whose own teardown must
  // run before their base's.
  void DestroyComponents();

 private:
  void Insert(TComponent* component);
  void Remove(TComponent* component);

  TComponent* owner_ = nullptr;
  std::string name_;
  std::vector<TComponent*> components_;
};
