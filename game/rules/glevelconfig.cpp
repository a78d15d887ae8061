/*
 * Holds one property set read from an enciphered file; each level read joins the selected section
 * "mode<M>.level<L>" with a suffix that begins with a dot. Load ends the process through Fail when
 * the file is missing, does not parse or has no usable field, while LoadFromText only returns
 * false. Both reselect mode 0, level 0, so level reads always have a section. ReadRocks and
 * ReadHints build new objects from the selected section's keys and hand them to the caller.
 */
#include "game/rules/glevelconfig.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "foundation/oencryptedfile.h"
#include "foundation/ofilekeys.h"
#include "foundation/olog.h"
#include "foundation/orandom.h"
#include "game/rules/gbonus.h"
#include "game/rules/gseams.h"
#include "platform/oplatform.h"

namespace {

// For example, mode 1 and "FieldW" give "mode1.FieldW"; the 48-byte buffer cuts off longer keys.
std::string ModeKey(int mode, const char* name) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "mode%d.%s", mode, name);
  return buf;
}

// Hint model files are names inside the data folder: no absolute paths and
// no way up out of it.
bool IsDataFileName(const std::string& name) {
  // Rejects an empty name, a leading slash or backslash, and any colon, such as a drive letter.
  if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
  if (name.find(':') != std::string::npos) return false;
  std::string part;
  for (size_t i = 0; i <= name.size(); ++i) {
    // A separator is added after the end so the last part is checked too: "models/.." fails, but
    // "a..b" passes because its part is not exactly "..".
    const char c = i < name.size() ? name[i] : '/';
    if (c == '/' || c == '\\') {
      if (part == "..") return false;
      part.clear();
    } else {
      part += c;
    }
  }
  return true;
}

}  // namespace

// Never returns; the detail, when given, is logged before the fixed message box.
void GLevelConfig::Fail(const char* detail) {
  if (detail) gLog.Error("%s", detail);
  ErrorBox("Can not open file bubbles.cfg!");
  gLog.Error("Can not read data/bubbles.cfg");
  platform::ExitProcess(255);
}

void GLevelConfig::Load(const char* path) {
  std::string text;
  if (!LoadEncryptedFile(path, &text, kLevelConfigKey, kFileKeyLength)) Fail(nullptr);
  if (!LoadFromText(text)) Fail("The level configuration does not parse");
  // Written as a negated comparison so a NaN distance fails as well.
  if (!(GetGridDistance() > 0.0f)) Fail("The level configuration has no GridDistance");
  for (int m = 0; m < 2; ++m) {
    // A mode with no levels needs no field, so its size is not checked.
    if (NumLevelsOf(m) <= 0) continue;
    // The 6 is the same margin ReadRocks takes off the field size when it scatters rocks.
    if (GetFieldW(m) <= 0 || GetFieldH(m) < 6) Fail("The level configuration has a field without room");
  }
}

bool GLevelConfig::LoadFromText(const std::string& text) {
  store.Parse(text.c_str());
  // The parse error is read and then cleared, so later reads start without it.
  const bool ok = store.error == 0;
  store.error = 0;
  // Reselecting refreshes num_levels and the title from the new store.
  SelectLevel(0, 0);
  return ok;
}

void GLevelConfig::SelectLevel(int m, int l) {
  mode = m;
  level = l;
  char buf[48];
  std::snprintf(buf, sizeof buf, "mode%d.level%d", m, l);
  section = buf;
  num_levels = store.GetInt(ModeKey(m, "num_levels").c_str(), 0);
  title = store.GetString(Key(".level_title").c_str(), "");
}

int GLevelConfig::NumLevelsOf(int m) { return store.GetInt(ModeKey(m, "num_levels").c_str(), 0); }

bool GLevelConfig::IsBonusLevel() { return LevelInt(".is_bonus_level", 0) > 0; }

float GLevelConfig::GetGridDistance() { return store.GetFloat("GridDistance", 0.0f); }
int GLevelConfig::GetFieldW(int m) { return store.GetInt(ModeKey(m, "FieldW").c_str(), 0); }
int GLevelConfig::GetFieldH(int m) { return store.GetInt(ModeKey(m, "FieldH").c_str(), 0); }

int GLevelConfig::LevelInt(const char* suffix, int def) { return store.GetInt(Key(suffix).c_str(), def); }

float GLevelConfig::LevelFloat(const char* suffix, float def) {
  return store.GetFloat(Key(suffix).c_str(), def);
}

std::string GLevelConfig::LevelString(const char* suffix, const std::string& def) {
  return store.GetString(Key(suffix).c_str(), def);
}

void GLevelConfig::LevelIntList(const char* suffix, std::vector<int>* out) {
  out->clear();
  int n = 0;
  // Items are used only when the read set no error; the array is deleted in every case.
  int* items = store.GetIntArray(Key(suffix).c_str(), &n, ' ');
  if (store.error == 0 && items) out->assign(items, items + n);
  delete[] items;
}

void GLevelConfig::LevelFloatList(const char* suffix, std::vector<double>* out) {
  out->clear();
  int n = 0;
  float* items = store.GetFloatArray(Key(suffix).c_str(), &n, ' ');
  if (store.error == 0 && items)
    for (int i = 0; i < n; ++i) out->push_back(items[i]);
  delete[] items;
}

void GLevelConfig::ReadRocks(std::vector<GBubble*>* out, GGridEffects* owner) {
  // A negative count becomes 0, and a count above w*h is logged and cut; for example, a 10 by 8
  // field allows at most 80 rocks.
  int n = LevelInt(".n_rocks", 0);
  const bool random = LevelInt(".random_rocks", 0) != 0;
  const int w = GetFieldW(mode), h = GetFieldH(mode);
  // More rocks than cells could never be placed.
  const int most = std::max(w, 0) * std::max(h, 0);
  if (n < 0) n = 0;
  if (n > most) {
    gLog.Error("%s.n_rocks: %d rocks for %d cells", section.c_str(), n, most);
    n = most;
  }
  // For random rocks, x is about uniform in [-hw, hw] cells times D and is not snapped. y is
  // snapped: with h = 10, hh = 2, so the draw minus 1 lies in about [-3, 1], and trunc gives a
  // whole row between -3 and 1 times D.
  const double hw = (w - 6) / 2.0, hh = (h - 6) / 2.0;
  const double D = GetGridDistance();
  out->reserve(out->size() + static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    auto* rock = new GRock;
    rock->Init(owner);
    rock->SetColor(kColorBlack, true);
    double x, y;
    if (random) {
      x = RandomRange(static_cast<float>(-hw), static_cast<float>(hw)) * D;
      y = std::trunc(RandomRange(static_cast<float>(-hh), static_cast<float>(hh)) - 1.0) * D;
    } else {
      char key[48];
      std::snprintf(key, sizeof key, ".rock%d.x", i);
      // Fixed rocks use the ".rock<i>.x" and ".rock<i>.y" integers as positions, without scaling
      // by D.
      x = LevelInt(key, 0);
      std::snprintf(key, sizeof key, ".rock%d.y", i);
      y = LevelInt(key, 0);
    }
    rock->SetPosition(x, y);
    out->push_back(rock);
  }
}

void GLevelConfig::ReadHints(std::vector<GHint*>* out) {
  const int n = LevelInt(".hint_numb", 0);
  for (int i = 0; i < n; ++i) {
    // Reads ".hint<i>.<name>" as a float; a missing key gives 0.
    auto read = [&](const char* name) {
      char key[64];
      std::snprintf(key, sizeof key, ".hint%d.%s", i, name);
      return LevelFloat(key, 0.0f);
    };
    GHint* hint = VisualFactory().NewHint();
    // When the factory gives no hint, nothing is appended for this index.
    if (!hint) continue;
    hint->m_pos_x = read("m_pos_x");
    hint->m_pos_y = read("m_pos_y");
    hint->m_width = read("m_width");
    hint->m_height = read("m_height");
    hint->m_model_pos[0] = read("m_model_pos_x");
    hint->m_model_pos[1] = read("m_model_pos_y");
    hint->m_model_pos[2] = read("m_model_pos_z");
    hint->m_target_pos[0] = read("m_target_pos_x");
    hint->m_target_pos[1] = read("m_target_pos_y");
    hint->m_target_pos[2] = read("m_target_pos_z");
    char key[64];
    std::snprintf(key, sizeof key, ".hint%d.m_model", i);
    const std::string model = LevelString(key, "");
    // A model name that fails the check, or a model that fails to load, ends the process; the hint
    // is deleted first.
    if (!IsDataFileName(model) || !VisualFactory().LoadHintModels(hint, model)) {
      delete hint;
      gLog.Error("Can not read the hint model \"%s\"", model.c_str());
      ErrorBox("Some files are corrupted! Please reinstall the game!");
      platform::ExitProcess(255);
    }
    out->push_back(hint);
  }
}
