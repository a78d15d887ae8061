// Small controls for the control-tree tests: they record what reaches them.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "gui/ogroupcontrol.h"
#include "gui/ointerface.h"

inline std::string Hex(unsigned v) {
  char b[16];
  std::snprintf(b, sizeof b, "%X", v);
  return b;
}

// A rectangle control whose notifications go to a shared log as
// "<name> <event> <args>".
class RecControl : public OControl {
 public:
  RecControl(std::vector<std::string>* log, const char* n, float l = 0, float b = 0, float r = 0,
             float t = 0)
      : log_(log) {
    SetName(n);
    x0 = l, y0 = b, x1 = r, y1 = t;
  }
  void OnStateChanged(unsigned set, unsigned clear) override {
    if (log_) log_->push_back(name + " changed +" + Hex(set) + " -" + Hex(clear));
    OControl::OnStateChanged(set, clear);
  }
  void OnClick(int key, bool* handled) override {
    if (log_) log_->push_back(name + " click " + std::to_string(key));
    OControl::OnClick(key, handled);
  }
  void OnDown(int key, bool* handled) override {
    if (log_) log_->push_back(name + " down " + std::to_string(key));
    OControl::OnDown(key, handled);
  }
  void OnUp(int key, bool* handled) override {
    if (log_) log_->push_back(name + " up " + std::to_string(key));
    OControl::OnUp(key, handled);
  }
  void OnChar(int ch, bool* handled) override {
    if (log_) log_->push_back(name + " char " + std::to_string(ch));
    OControl::OnChar(ch, handled);
  }
  std::vector<std::string>* log_;
};

// A group that records the state notifications climbing through it and may
// add bits to a child's change.
class RecGroup : public OGroupControl {
 public:
  explicit RecGroup(std::vector<std::string>* log = nullptr, const char* n = nullptr) : log_(log) {
    if (n) SetName(n);
  }
  void OnChildStateChanging(OControl* child, unsigned* set, unsigned* clear) override {
    *set |= addOnChanging;
    OGroupControl::OnChildStateChanging(child, set, clear);
  }
  void OnChildStateChanged(OControl* child, unsigned set, unsigned clear) override {
    if (log_) log_->push_back(std::string("group saw ") + child->name + " +" + Hex(set) + " -" + Hex(clear));
    OGroupControl::OnChildStateChanged(child, set, clear);
  }
  unsigned addOnChanging = 0;
  std::vector<std::string>* log_;
};
