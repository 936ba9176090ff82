/*
 * Implements the six attribute tables through one set of templates shared by every key and value
 * type. findKey does the linear search and store inserts or replaces. lookup, contains and remove
 * read or edit the table picked by a pointer to member of vemo_Attribute_Data. The data object is
 * created only by the setters, so getters, has and remove on a fresh attribute find nothing and
 * allocate nothing. Removal marks the key slot free instead of erasing it, and store refills the
 * first free slot before appending, so keys and values always stay the same length.
 */
#include "engine/shape/Attribute.h"

#include "engine/diag/ErrorQueue.h"

namespace {
// The integer free marker fails validKey, so a freed slot can never match a search.
const int FREE_INT_KEY = -1;

bool validKey(int key) { return key >= 0; }
bool validKey(const std::string& key) { return !key.empty(); }
// The overload picks the free marker of the key's type; the argument is used only for its type.
int freeMarker(int) { return FREE_INT_KEY; }
std::string freeMarker(const std::string&) { return std::string(); }

// Index of the key, or -1. Invalid keys are the free markers and match nothing.
template <typename Key, typename Value>
long findKey(const vemo_AttributeTable<Key, Value>& table, const Key& key) {
  if (!validKey(key)) return -1;
  for (size_t i = 0; i < table.keys.size(); ++i)
    if (table.keys[i] == key) return static_cast<long>(i);
  return -1;
}

template <typename Key, typename Value>
bool store(vemo_AttributeTable<Key, Value>& table, const Key& key, Value value,
           const char* method) {
  // A rejected key is reported and leaves the table unchanged, but the setter's call to data() has
  // already created the data object by then.
  if (!validKey(key)) {
    reportError("vemo_Attribute", method, 1, "Key Value Error.");
    return false;
  }
  const long found = findKey(table, key);
  if (found >= 0) {
    table.values[found] = std::move(value);
    return true;
  }
  // A new key takes the first freed slot and overwrites the stale value remove left there.
  // Example: keys {3, -1, 7} and setAttrII(9, x) give keys {3, 9, 7}.
  for (size_t i = 0; i < table.keys.size(); ++i) {
    if (!validKey(table.keys[i])) {
      table.keys[i] = key;
      table.values[i] = std::move(value);
      return false;
    }
  }
  // With no free slot, both arrays grow by one, so index i of keys still pairs with index i of
  // values.
  table.keys.push_back(key);
  table.values.push_back(std::move(value));
  return false;
}

template <typename Key, typename Value>
Value lookup(const vemo_Attribute_Data* data, vemo_AttributeTable<Key, Value> vemo_Attribute_Data::*member,
             const Key& key) {
  // No data object means nothing was ever set, so the result is the value type's default: 0, 0.0
  // or an empty string.
  if (!data) return Value();
  const vemo_AttributeTable<Key, Value>& table = data->*member;
  const long found = findKey(table, key);
  return found >= 0 ? table.values[found] : Value();
}

template <typename Key, typename Value>
bool contains(const vemo_Attribute_Data* data,
              vemo_AttributeTable<Key, Value> vemo_Attribute_Data::*member, const Key& key) {
  return data && findKey(data->*member, key) >= 0;
}

template <typename Key, typename Value>
bool remove(vemo_Attribute_Data* data, vemo_AttributeTable<Key, Value> vemo_Attribute_Data::*member,
            const Key& key) {
  if (!data) return false;
  vemo_AttributeTable<Key, Value>& table = data->*member;
  const long found = findKey(table, key);
  if (found < 0) return false;
  // Only the key is overwritten. The value stays in its slot until store reuses it, and lookups
  // never reach it because the free marker matches nothing.
  table.keys[found] = freeMarker(key);
  return true;
}

template <typename Key, typename Value>
void clearTable(vemo_AttributeTable<Key, Value>& table) {
  // Swapping with an empty vector also releases the capacity, which clear() would keep.
  std::vector<Key>().swap(table.keys);
  std::vector<Value>().swap(table.values);
}
}  // namespace

vemo_Attribute_Data::~vemo_Attribute_Data() = default;

vemo_Attribute::vemo_Attribute() = default;

// A copy gets its own data object, so changes to one attribute never show in the other. A source
// without data gives a copy without data.
vemo_Attribute::vemo_Attribute(const vemo_Attribute& other)
    : data_(other.data_ ? std::make_unique<vemo_Attribute_Data>(*other.data_) : nullptr) {}

vemo_Attribute& vemo_Attribute::operator=(const vemo_Attribute& other) {
  if (this != &other)
    data_ = other.data_ ? std::make_unique<vemo_Attribute_Data>(*other.data_) : nullptr;
  return *this;
}

vemo_Attribute::~vemo_Attribute() = default;

vemo_Attribute_Data& vemo_Attribute::data() {
  // Creating the data only on a setter's call keeps data_ null and hasAttributeData false for an
  // attribute that is only read.
  if (!data_) data_ = std::make_unique<vemo_Attribute_Data>();
  return *data_;
}

bool vemo_Attribute::setAttrII(int key, int value) { return store(data().ii, key, value, "setAttrII"); }
bool vemo_Attribute::setAttrID(int key, double value) { return store(data().id, key, value, "setAttrID"); }
bool vemo_Attribute::setAttrIS(int key, std::string value) {
  return store(data().is, key, std::move(value), "setAttrIS");
}
bool vemo_Attribute::setAttrSI(std::string key, int value) {
  return store(data().si, key, value, "setAttrSI");
}
bool vemo_Attribute::setAttrSD(std::string key, double value) {
  return store(data().sd, key, value, "setAttrSD");
}
bool vemo_Attribute::setAttrSS(std::string key, std::string value) {
  return store(data().ss, key, std::move(value), "setAttrSS");
}

int vemo_Attribute::getAttrII(int key) const { return lookup(data_.get(), &vemo_Attribute_Data::ii, key); }
double vemo_Attribute::getAttrID(int key) const { return lookup(data_.get(), &vemo_Attribute_Data::id, key); }
std::string vemo_Attribute::getAttrIS(int key) const {
  return lookup(data_.get(), &vemo_Attribute_Data::is, key);
}
int vemo_Attribute::getAttrSI(std::string key) const {
  return lookup(data_.get(), &vemo_Attribute_Data::si, key);
}
double vemo_Attribute::getAttrSD(std::string key) const {
  return lookup(data_.get(), &vemo_Attribute_Data::sd, key);
}
std::string vemo_Attribute::getAttrSS(std::string key) const {
  return lookup(data_.get(), &vemo_Attribute_Data::ss, key);
}

bool vemo_Attribute::hasAttrII(int key) const { return contains(data_.get(), &vemo_Attribute_Data::ii, key); }
bool vemo_Attribute::hasAttrID(int key) const { return contains(data_.get(), &vemo_Attribute_Data::id, key); }
bool vemo_Attribute::hasAttrIS(int key) const { return contains(data_.get(), &vemo_Attribute_Data::is, key); }
bool vemo_Attribute::hasAttrSI(std::string key) const {
  return contains(data_.get(), &vemo_Attribute_Data::si, key);
}
bool vemo_Attribute::hasAttrSD(std::string key) const {
  return contains(data_.get(), &vemo_Attribute_Data::sd, key);
}
bool vemo_Attribute::hasAttrSS(std::string key) const {
  return contains(data_.get(), &vemo_Attribute_Data::ss, key);
}

bool vemo_Attribute::removeAttrII(int key) { return remove(data_.get(), &vemo_Attribute_Data::ii, key); }
bool vemo_Attribute::removeAttrID(int key) { return remove(data_.get(), &vemo_Attribute_Data::id, key); }
bool vemo_Attribute::removeAttrIS(int key) { return remove(data_.get(), &vemo_Attribute_Data::is, key); }
bool vemo_Attribute::removeAttrSI(std::string key) {
  return remove(data_.get(), &vemo_Attribute_Data::si, key);
}
bool vemo_Attribute::removeAttrSD(std::string key) {
  return remove(data_.get(), &vemo_Attribute_Data::sd, key);
}
bool vemo_Attribute::removeAttrSS(std::string key) {
  return remove(data_.get(), &vemo_Attribute_Data::ss, key);
}

void vemo_Attribute::clearAllAttr() {
  // Without a data object there is nothing to clear, and none is created.
  if (!data_) return;
  clearTable(data_->ii);
  clearTable(data_->id);
  clearTable(data_->is);
  clearTable(data_->si);
  clearTable(data_->sd);
  clearTable(data_->ss);
}
