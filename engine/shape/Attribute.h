#pragma once
// User attributes: integer, real and string values under integer or string
// keys, in six independent tables. A valid integer key is 0 or greater and a
// valid string key is not empty; the setters report "Key Value Error." for others.
#include <memory>
#include <string>
#include <vector>

// Parallel key and value arrays searched linearly. A removed entry keeps its
// slot: its key becomes the free marker and the slot is reused later.
template <typename Key, typename Value>
struct vemo_AttributeTable {
  std::vector<Key> keys;
  std::vector<Value> values;
};

class vemo_Attribute_Data {
public:
  virtual ~vemo_Attribute_Data();

  vemo_AttributeTable<int, int> ii;
  vemo_AttributeTable<int, double> id;
  vemo_AttributeTable<int, std::string> is;
  vemo_AttributeTable<std::string, int> si;
  vemo_AttributeTable<std::string, double> sd;
  vemo_AttributeTable<std::string, std::string> ss;
};

class vemo_Attribute {
public:
  vemo_Attribute();
  vemo_Attribute(const vemo_Attribute& other);
  vemo_Attribute& operator=(const vemo_Attribute& other);
  virtual ~vemo_Attribute();

  // True when the key was present and its value replaced; false for a new
  // entry or a rejected key.
  bool setAttrII(int key, int value);
  bool setAttrID(int key, double value);
  bool setAttrIS(int key, std::string value);
  bool setAttrSI(std::string key, int value);
  bool setAttrSD(std::string key, double value);
  bool setAttrSS(std::string key, std::string value);

  // 0, 0.0 or the empty string when the key is absent.
  int getAttrII(int key) const;
  double getAttrID(int key) const;
  std::string getAttrIS(int key) const;
  int getAttrSI(std::string key) const;
  double getAttrSD(std::string key) const;
  std::string getAttrSS(std::string key) const;

  bool hasAttrII(int key) const;
  bool hasAttrID(int key) const;
  bool hasAttrIS(int key) const;
  bool hasAttrSI(std::string key) const;
  bool hasAttrSD(std::string key) const;
  bool hasAttrSS(std::string key) const;

  bool removeAttrII(int key);
  bool removeAttrID(int key);
  bool removeAttrIS(int key);
  bool removeAttrSI(std::string key);
  bool removeAttrSD(std::string key);
  bool removeAttrSS(std::string key);

  // Empties every table; the data object stays.
  void clearAllAttr();

  bool hasAttributeData() const { return data_ != nullptr; }

private:
  vemo_Attribute_Data& data();

  std::unique_ptr<vemo_Attribute_Data> data_;
};
