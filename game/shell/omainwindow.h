// OMainWindow: the game's one window. It owns the running game, the game
// scene, the open screen and the audio; it loads everything once while the
// intro is up, routes each frame and every input event to the game or the
// open screen, switches screens by their ids, and saves the options and the
// running game when it closes.
#pragma once

#include <memory>
#include <string>

#include "game/shell/gscreenresult.h"
#include "render/owindow.h"

class GGame;
class GInterface;
class GShellHooks;

class OMainWindow : public OWindow {
 public:
  OMainWindow();
  ~OMainWindow() override;

  bool OnCreate() override;
  void OnClose() override;
  void OnFrame(double elapsedMs) override;
  void OnMouseMove(int x, int y) override;
  void OnLMouseDown(int x, int y) override;
  void OnRMouseDown(int x, int y) override;
  void OnLMouseUp(int x, int y) override;
  void OnRMouseUp(int x, int y) override;
  void OnKeyDown(int vk, int modifiers) override;
  void OnKeyUp(int vk, int modifiers) override;
  void OnResize() override;

  // A screen that has finished reports itself; the next frame closes it.
  void SetClosingScreen(GInterface* screen) { m_closingScreen = screen; }
  // Hosts the screen in a fresh modal root and makes it the open screen.
  void ShowModal(GInterface* screen);
  // Opens the main menu when the game allows it.
  void ShowMenu();
  // Switches the display mode when the options ask for another one.
  void ApplyVideoMode();
  // Opens screen `id` or does its game action; see the table in the source.
  bool ShowScreen(int id);
  // Gives the rules their way to this window and the options record (the
  // screens they open, the score and level they write); OnCreate does it.
  void ConnectRules();
  // The once-only load of the level set, the game resources and the audio.
  void LoadAssets();

  bool IsScreenOpen() const { return GetInterface() != nullptr; }
  GGame* Game() const { return m_game; }

  int m_appliedResolution = 0;
  bool m_appliedFullscreen = false;
  GGame* m_game = nullptr;
  GGame* m_previousGame = nullptr;
  GInterface* m_closingScreen = nullptr;
  GInterface* m_fullScreen = nullptr;
  GInterface* m_menuScreen = nullptr;
  // The id of the screen opened last (frame statistics name it).
  int m_openScreenId = 0;

 private:
  // Sets the display mode of the options, falling back to full screen at
  // 1024 x 768; false (after the message) when neither can be set.
  bool SetVideoModeFromOptions();
  bool OpenScreen(int id, GScreenResult result, int extra, const std::string& layout);
  void CreateGame();
  void OpenMainMenu(bool withMusic);
  void CloseScreen();
  void EndWithMissingFiles();

  std::unique_ptr<GShellHooks> hooks_;
};

extern OMainWindow gMainWindow;

// The options at start: when "options.dat" cannot be read the defaults apply
// and the saved games of both kinds and the demo's saved game are deleted.
// Returns what GOptions::Load returned.
bool LoadOptionsAtStart();

// Item n of a list of layout names that each end in ".krz", without the
// blanks around it; empty past the last item.
std::string ListItemAt(const std::string& list, int n);
// The number that the digits at the start of a typed level give; 0 when it
// does not start with a digit (blanks and tabs are no digits).
int TypedLevelNumber(const std::string& typed);
// Without leading and trailing blanks (code 32 only).
std::string TrimSpaces(const std::string& text);

// The program's entry for both editions: opens the window, runs the main
// loop on the given events and closes. 0 after a normal end; 1 when no
// display or no window could be had.
int RunGame(platform::EventSource& events);
