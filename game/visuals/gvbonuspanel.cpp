/*
 * Keeps the row of bonus icons and the hint line. AddIcon either counts one more bonus on the icon
 * of its kind or builds a new icon in the first free place. RemoveIcon and BurstIcons only set
 * states and marks; Update deletes an icon once it has ended and carries mark -1. icons and slots
 * are parallel vectors and are erased together. HintText builds the text from the kind and colour,
 * ShowHint sizes and places it, and Update counts its timer down by dt before hiding it.
 */
#include "game/visuals/gvbonuspanel.h"

#include <algorithm>

#include "game/rules/ggame.h"
#include "game/visuals/ghudfont.h"
#include "game/visuals/gvbubble.h"
#include "game/visuals/gvisualspace.h"

namespace {

// Indexed by bonus kind; HintText checks 0..11 before reading. Each text ends with a line break,
// so a colour note added after it starts a second line.
const char* const kEnglish[12] = {
    "",
    "Removes one line of bubbles\n",
    "Doubles score you get for some time\n",
    "Finishes current level\n",
    "Shows path of several next bubbles\n",
    "This is a bomb\n",
    "Destroys all bubbles of the same color\n",
    "Dynamite. Explodes all bombs on field\n",
    "Repaints bubbles in its color\n",
    "Slows down the bubbles\n",
    "SuperStar. Explodes all bubbles on it way\n",
    "It is a simple float\n",
};

// Windows-1251.
const char* const kRussian[12] = {
    "",
    "\xF3\xE1\xE8\xF0\xE0\xFE\xF2 \xF0\xFF\xE4  \xF4\xF0\xE5\xEB\xEB\xF3\xED\xEE\xEA\n",
    "\xE7\xE0\xF0\xE0\xE1\xEE\xF2\xE0\xED\xED\xFB\xE5 \xEE\xF7\xEA\xE8 \xE2\xF0\xE5\xEC\xE5\xED\xED\xEE "
    "\xF3\xE4\xE2\xE0\xE8\xE2\xE0\xFE\xF2\xF1\xFF\n",
    "\xE7\xE0\xEA\xEE\xED\xF7\xE8\xF2 \xF3\xF0\xEE\xE2\xE5\xED\xFC \xE7\xE0 \xE2\xE0\xF1\n",
    "\xEF\xEE\xEA\xE0\xE7\xFB\xE2\xE0\xE5\xF2 \xF2\xF0\xE0\xE5\xEA\xF2\xEE\xF0\xE8\xFE \xE4\xE2\xE8\xE6\xE5"
    "\xED\xE8\xFF \xE4\xE0\xED\xED\xEE\xE9 \xF4\xF0\xE5\xEB\xEB\xF3\xED\xEA\xE8 \xE8 \xED\xE5\xF1\xEA\xEE"
    "\xEB\xFC\xEA\xE8\xF5 \xEF\xEE\xF1\xEB\xE5\xE4\xF3\xFE\xF9\xE8\xF5\n",
    "\xEC\xEE\xE3\xF3\xF2 \xE2\xE7\xEE\xF0\xE2\xE0\xF2\xFC \xF6\xE5\xEB\xFB\xE9 \xF3\xF7\xE0\xF1\xF2\xEE"
    "\xEA, \xE5\xF1\xEB\xE8 \xE8\xF5 \xEF\xEE\xF2\xF0\xE5\xE2\xEE\xE6\xE8\xF2\xFC\n",
    "\xE2\xE7\xF0\xFB\xE2\xE0\xE5\xF2 \xE2\xF1\xE5 \xF4\xF0\xE5\xEB\xEB\xF3\xED\xEA\xE8 \xEE\xE4\xED\xE8"
    "\xEC \xE2\xFB\xF1\xF2\xF0\xE5\xEB\xEE\xEC\n",
    "\xC4\xE8\xED\xE0\xEC\xE8\xF2. \xC2\xE7\xF0\xFB\xE2\xE0\xE5\xF2 \xE2\xF1\xE5 \xE1\xEE\xEC\xE1\xFB "
    "\xED\xE0 \xEF\xEE\xEB\xE5\n",
    "\xCF\xE5\xF0\xE5\xF0\xE8\xF1\xEE\xE2\xFB\xE2\xE0\xFE\xF2 \xF2\xB8\xF0\xE2\xE8 \xE2 \xF1\xE2\xEE\xE9 "
    "\xF6\xE2\xE5\xF2\n",
    "\xC7\xE0\xEC\xE5\xE4\xEB\xFF\xE5\xF2 \xF2\xB8\xF0\xE2\xE8\n",
    "\xD1\xF3\xEF\xE5\xF0 \xE7\xE2\xE5\xE7\xE4\xE0. \xD3\xE1\xE8\xF0\xE0\xE5\xF2 \xE2\xF1\xE5 \xF2\xEE"
    "\xF0\xE2\xE8 \xED\xE0 \xF1\xE2\xEE\xB8\xEC \xEF\xF3\xF2\xE8\n",
    "\xCE\xE1\xFB\xF7\xED\xFB\xE9 \xEA\xEE\xF0\xE0\xE1\xEB\xFC\n",
};

const char kAnyEnglish[] = "This can be treated as a bubble of any color";
const char kBlackEnglish[] = "This is a never dying bubble";
const char kTriesEnglish[] = "This is the indicator of tries";
const char kAnyRussian[] =
    "\xCC\xEE\xE6\xE5\xF2 \xE1\xFB\xF2\xFC \xE8\xF1\xEF\xEE\xEB\xFC\xE7\xEE\xE2\xE0\xED\xED\xEE \xEA\xE0\xEA "
    "\xF2\xEE\xF0\xE2\xE0 \xEB\xFE\xE1\xEE\xE3\xEE \xF6\xE2\xE5\xF2\xE0";
const char kBlackRussian[] = "\xC1\xE5\xF1\xF1\xEC\xE5\xF0\xF2\xED\xE0\xFF \xF2\xEE\xF0\xE2\xE0";
const char kTriesRussian[] = "\xC8\xED\xE4\xE8\xEA\xE0\xF2\xEE\xF0 \xEF\xEE\xEF\xFB\xF2\xEE\xEA";

}  // namespace

GVBonusPanel::GVBonusPanel() { hint.visible = 0; }

GVBonusPanel::~GVBonusPanel() { DeleteIcons(); }

void GVBonusPanel::CreateFont() {
  // The font is chosen by gRussianTexts at this call; HintText reads the same flag each time it
  // builds text.
  font = MakeHudFont(kHudDigitsPanel, gRussianTexts);
  ApplyHudFont(&hint, font, 20.0f, 20.0f, -0.4f);
}

void GVBonusPanel::SetPosition(double px, double py) {
  x = px;
  y = py;
  hint.SetPosition(OVector3(600.0f, 10.0f, 0.0f));
}

void GVBonusPanel::AddIcon(int kind, int colour) {
  for (GVBubble* icon : icons) {
    // A leaving icon (mark -1) is no longer the kind's: the kind gets a new one.
    if (icon->m_kind == kind && icon->m_panelMark >= 0) {
      // The mark counts further bonuses of the kind, and no second icon is made.
      ++icon->m_panelMark;
      return;
    }
  }
  // The icons that stay keep their places when one leaves, so the row can
  // have a gap: the new icon takes the first free place. An icon that is
  // still bursting holds its place until it is gone.
  slots.resize(icons.size(), -1);
  // Pads slots with -1 so there is one entry per icon. -1 never matches because the search starts
  // at 0. With icons in places 0 and 2, the loop stops at 1.
  int slot = 0;
  while (std::find(slots.begin(), slots.end(), slot) != slots.end()) ++slot;
  GVBubble* icon = CreateVisualBubble(colour, kind, true);
  // Panel icons are 0.7 of the bubble size and sit 1.47 U apart, so place 2 is at x + 2.94 U.
  icon->m_targetScale = 0.7 * U;
  icon->SetPosition(x + slot * 1.47 * U, y);
  icon->AddToScene();
  icon->m_kind = kind;
  icon->SetState(GBubbleVisual::kAppearNew);
  icons.push_back(icon);
  slots.push_back(slot);
}

// Marks every icon of the kind, not only the first. The icons stay in the vector until Update sees
// them ended.
void GVBonusPanel::RemoveIcon(int kind) {
  for (GVBubble* icon : icons) {
    if (icon->m_kind != kind) continue;
    icon->m_panelMark = -1;
    icon->SetState(GBubbleVisual::kBurst);
  }
}

// Icons burst here keep a mark of 0 or more, so Update never deletes them; they stay in icons and
// slots until DeleteIcons.
void GVBonusPanel::BurstIcons() {
  for (GVBubble* icon : icons)
    if (icon->m_panelMark >= 0) icon->SetState(GBubbleVisual::kBurst);
  HideHint();
}

// Unlike RemoveIcon, this removes and deletes at once, whatever state the icons are in.
void GVBonusPanel::DeleteIcons() {
  for (GVBubble* icon : icons) {
    icon->RemoveFromScene();
    delete icon;
  }
  icons.clear();
  slots.clear();
  HideHint();
}

std::string GVBonusPanel::HintText(int kind, int colour) {
  const bool ru = gRussianTexts;
  // A kind outside 0..11 gives no base text. Colour 13 adds the any-colour note except for kind
  // 10, colour 14 adds the never-dying note, and a negative colour adds the tries note.
  std::string s = (kind >= 0 && kind <= 11) ? (ru ? kRussian[kind] : kEnglish[kind]) : "";
  if (colour == 13 && kind != 10) s += ru ? kAnyRussian : kAnyEnglish;
  if (colour == 14) s += ru ? kBlackRussian : kBlackEnglish;
  if (colour < 0) s += ru ? kTriesRussian : kTriesEnglish;
  lastHint = s;
  return s;
}

void GVBonusPanel::ShowHint(int kind, int colour) {
  const std::string text = HintText(kind, colour);
  hint.SetText(text.c_str());
  // The widest line and the number of lines (a closing line break ends the
  // last line; it starts no new one).
  size_t widest = 0, lines = 0, start = 0;
  // For kind 1 with colour 13 the text is the one-line removal text, a break, then the
  // 44-character any-colour note: two lines, widest 44.
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    widest = std::max(widest, end - start);
    ++lines;
    start = end + 1;
  }
  const float advance = hint.charWidth * (1.0f + hint.spacingX);
  const float lineStep = hint.charHeight * (1.0f + hint.spacingY);
  // The menu button takes the bottom right corner: the hint ends before it.
  const float margin = 10.0f, right = 890.0f;
  // The left edge is 600 unless the widest line would pass 890. With an advance of 12 units, 44
  // characters start at 362 to end at 890. The edge is never placed left of 10.
  float left = std::min(600.0f, right - advance * static_cast<float>(widest));
  left = std::max(left, margin);
  // A single line stays at 10; each further line raises the position by one line step.
  const float bottom = 10.0f + lineStep * static_cast<float>(lines > 1 ? lines - 1 : 0);
  hint.SetPosition(OVector3(left, bottom, 0.0f));
  hint.visible = 1;
  hintTimer = 6000;
}

void GVBonusPanel::DrawHint() {
  if (hint.visible) hint.Render();
}

void GVBonusPanel::HideHint() { hint.visible = 0; }

void GVBonusPanel::Update(double dt) {
  for (size_t i = 0; i < icons.size();) {
    GVBubble* icon = icons[i];
    // A panel icon still at glint stage 1 starts its glint at once, without the random draw in
    // GVBubble::Update. The shine still shows only while the icon rests.
    if (icon->m_glintStage == 1) {
      icon->m_glintStage = 2;
      icon->m_glint = 0.1;
      if (icon->m_shine) icon->m_shine->visible = 1;
    }
    icon->Update(dt);
    // Only leaving icons (mark -1) are deleted. i is not advanced after the erase, so the icon
    // moved into place i is still handled this pass. slots is erased only when it reaches i.
    if (icon->m_state == GBubbleVisual::kEnded && icon->m_panelMark < 0) {
      icon->RemoveFromScene();
      delete icon;
      icons.erase(icons.begin() + static_cast<long>(i));
      if (i < slots.size()) slots.erase(slots.begin() + static_cast<long>(i));
      continue;
    }
    ++i;
  }
  if (hint.visible) {
    hintTimer = static_cast<int>(hintTimer - dt);
    if (hintTimer < 0) HideHint();
  }
}
