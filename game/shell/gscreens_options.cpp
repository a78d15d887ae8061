// The options screen.
#include "game/shell/gscreens.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "foundation/ochunk.h"
#include "foundation/oformat.h"
#include "foundation/orandom.h"
#include "foundation/orefptr.h"
#include "game/rules/glevelconfig.h"
#include "audio/omusicplayer.h"
#include "audio/osoundbank.h"
#include "audio/osoundmanager.h"
#include "game/rules/ggame.h"
#include "game/rules/gsounds.h"
#include "game/shell/gglobals.h"
#include "game/shell/omainwindow.h"
#include "gui/ointerface.h"
#include "platform/oplatform.h"
#include "game/shell/gshelllinks.h"
#include "scene/oblend.h"
#include "scene/olight.h"
#include "scene/oteststates.h"
#include "scene/otexture.h"
#include "game/shell/gscreens_parts.h"

using namespace screenparts;

// ---------------------------------------------------------------------------
// Options
// ---------------------------------------------------------------------------

namespace {

// Builds a checkbox from six model names made by appending the suffix: "02" gives
// "chkbox_normal02" and so on, with the active name used twice. Selection 1 means ticked at
// creation; a null name leaves the box unnamed.
O3DCheckbox* MakeBox(OGroupModel* scene, const char* suffix, bool ticked, const char* name) {
  const std::string s(suffix);
  auto* box = new O3DCheckbox(
      scene, ("chkbox_empty_normal" + s).c_str(), ("chkbox_empty_active" + s).c_str(),
      ("chkbox_empty_active" + s).c_str(), ("chkbox_normal" + s).c_str(),
      ("chkbox_active" + s).c_str(), ("chkbox_active" + s).c_str());
  box->drawn = false;
  box->Select(ticked ? 1 : 0);
  if (name) box->SetName(name);
  return box;
}

O3DSlider* MakeSlider(OGroupModel* scene, const char* which, float value, const char* name) {
  const std::string w(which);
  // The slider has models only for its last three looks; the first three are null.
  auto* slider = new O3DSlider(scene, nullptr, nullptr, nullptr, ("slider_normal_" + w).c_str(),
                               ("slider_active_" + w).c_str(), ("slider_pressed_" + w).c_str());
  slider->drawn = false;
  slider->SetValue(value);
  slider->SetName(name);
  return slider;
}

// Sends the stored volumes to the sound bank and music player, skipping either one when it is
// null.
void ApplyVolumes() {
  if (gSoundBank) gSoundBank->SetVolume(gOptions.iSoundVolume);
  if (gMusicPlayer) gMusicPlayer->SetVolume(gOptions.iMusicVolume);
}

// Music off stops the player if there is one; music on starts track 7 through PlayGameMusic.
void ApplyMusicSwitch() {
  if (!gOptions.iMusic) {
    if (gMusicPlayer) gMusicPlayer->Stop();
  } else {
    PlayGameMusic(7);
  }
}

}  // namespace

bool GOptionsWnd::Setup(OMainWindow* window, int flag, int next, int, const char* layout) {
  if (!LoadLayout(layout)) return false;
  GOptions& o = gOptions;
  ORefPtr<OModel> musicModel = scene.FindModel("checkbox_music");
  // The music box is built inside the "checkbox_music" model when that model is a group, and in
  // the whole scene otherwise.
  auto* musicGroup = dynamic_cast<OGroupModel*>(musicModel.get());
  musicBox = MakeBox(musicGroup ? musicGroup : &scene, "", o.iMusic, "cbMusic");
  AddChild(musicBox);
  // Stored volumes are divided by 10000 for the slider: 5000 shows as 0.5.
  musicSlider = MakeSlider(&scene, "music", o.iMusicVolume / 10000.0f, "slMusic");
  AddChild(musicSlider);
  soundBox = MakeBox(&scene, "01", o.iSound, "cbSound");
  AddChild(soundBox);
  soundSlider = MakeSlider(&scene, "sound", o.iSoundVolume / 10000.0f, "slSound");
  AddChild(soundSlider);
  // The two resolution boxes work as a pair: small is ticked for resolution 0 and large for 1.
  smallBox = MakeBox(&scene, "02", o.iResolution == 0, nullptr);
  AddChild(smallBox);
  largeBox = MakeBox(&scene, "03", o.iResolution == 1, nullptr);
  AddChild(largeBox);
  hintsBox = MakeBox(&scene, "04", o.iShowBonusInfo, "cbShowHints");
  AddChild(hintsBox);
  fullScreenBox = MakeBox(&scene, "05", o.iFullscreen, "cbFullScreen");
  AddChild(fullScreenBox);
  okButton = AddLayoutButton("btn_ok");
  backButton = AddLayoutButton("btn_back");
  // These copies are what Back restores. Resolution is kept as pending and applied only on OK.
  savedSoundVolume = o.iSoundVolume;
  savedMusicVolume = o.iMusicVolume;
  savedMusic = o.iMusic;
  savedSound = o.iSound;
  savedFullscreen = o.iFullscreen;
  pendingResolution = o.iResolution;
  return Init(window, flag, next);
}

void GOptionsWnd::Update(float dtMs) {
  GInterface::Update(dtMs);
  if (screenState != 2) return;
  // In state 2 the volumes follow the sliders live every frame: 0.25 becomes 2500. Back puts the
  // saved values back.
  gOptions.iSoundVolume = static_cast<int>(soundSlider->GetValue() * 10000.0f);
  gOptions.iMusicVolume = static_cast<int>(musicSlider->GetValue() * 10000.0f);
  ApplyVolumes();
  // Both boxes are reselected every frame from pendingResolution, overriding any toggle from their
  // own clicks; any value other than 1 shows small ticked.
  largeBox->Select(pendingResolution == 1 ? 1 : 0);
  smallBox->Select(pendingResolution == 1 ? 0 : 1);
}

void GOptionsWnd::OnDown(int key, bool* handled) {
  if (screenState != 2) return;
  if (key == kKeyEsc)
    OnChildClick(backButton, 1, handled);
  else if (key == kKeyEnter)
    OnChildClick(okButton, 1, handled);
}

void GOptionsWnd::OnChildClick(OControl* child, int key, bool* handled) {
  if (screenState != 2) return;
  GInterface::OnChildClick(child, key, handled);
  if (!child) return;
  GOptions& o = gOptions;
  if (child == musicBox) {
    // The box is read before its click turns it over, so selection 0 here means it is about to
    // become ticked and music is on; the same holds for the sound box.
    o.iMusic = musicBox->GetSelected() == 0;
    ApplyMusicSwitch();
  } else if (child == soundBox) {
    o.iSound = soundBox->GetSelected() == 0;
    if (gSoundBank) gSoundBank->SetEnabled(o.iSound);
  } else if (child == largeBox) {
    pendingResolution = 1;
  } else if (child == smallBox) {
    pendingResolution = 0;
  } else if (child == okButton) {
    // OK saves the pending resolution and the fullscreen box, and resets the video mode only if
    // either changed and an owner exists.
    result = GScreenResult{0, kShowMainMenu};
    const int previous = o.iResolution;
    o.iResolution = pendingResolution;
    o.iFullscreen = fullScreenBox->GetSelected() == 1;
    if ((o.iResolution != previous || o.iFullscreen != savedFullscreen) && owner)
      owner->ApplyVideoMode();
    o.iShowBonusInfo = hintsBox->GetSelected() == 1;
    SetScreenState(3);
  } else if (child == backButton) {
    // Back restores sound and volumes. Hints, fullscreen and resolution are written only on OK, so
    // they need no undo, and music is switched only if it differs from its saved value.
    o.iSound = savedSound;
    o.iSoundVolume = savedSoundVolume;
    o.iMusicVolume = savedMusicVolume;
    ApplyVolumes();
    if (gSoundBank) gSoundBank->SetEnabled(o.iSound);
    if (o.iMusic != savedMusic) {
      o.iMusic = savedMusic;
      ApplyMusicSwitch();
    }
    result = GScreenResult{0, kShowMainMenu};
    SetScreenState(3);
  }
}

