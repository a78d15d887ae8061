// The game scene's level build: camera, lights, water, landscape,
// decoration models, creatures and the fonts of its texts.
#include <algorithm>
#include <string>

#include "foundation/orandom.h"
#include "game/rules/ggame.h"
#include "game/rules/ggrid.h"
#include "game/visuals/gresources.h"
#include "game/visuals/gvisualspace_parts.h"
#include "scene/oblend.h"

namespace {

constexpr float kPi = 3.14159265358979f;

// Letters and signs of the caption and time fonts, in the order of their
// cells in "data/abc.tga".
const char kLetters[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz|\\:!\"_*(+/.=@-?,)<>~[]' ";

// The 66 Cyrillic letters of the Russian code page: capitals with Yo after
// Ye, then the small letters likewise.
std::string CyrillicLetters() {
  std::string s;
  for (int c = 0xC0; c <= 0xDF; ++c) {
    s += static_cast<char>(c);
    if (c == 0xC5) s += static_cast<char>(0xA8);
  }
  for (int c = 0xE0; c <= 0xFF; ++c) {
    s += static_cast<char>(c);
    if (c == 0xE5) s += static_cast<char>(0xB8);
  }
  return s;
}

ORefPtr<OFont> MakeCaptionFont() {
  ORefPtr<OFont> font(new OFont());
  const OVector2 from(0.0f, 0.0f);
  const OVector2 to(0.9765625f, 1.0f);
  OText::SetFont(*font, gResources.GetTexture(kTexLetters), 10, 8, kLetters, from, to);
  // The Cyrillic letters whenever their sheet is loaded (only the Russian
  // edition loads it): a text set later in Russian finds its letters even in
  // a scene that was set up while the texts were English.
  if (ORefPtr<OTexture> cyrillic = gResources.GetTexture(kTexCyrillic)) {
    const std::string cyr = CyrillicLetters();
    OText::SetFont(*font, cyrillic, 11, 8, cyr.c_str(), OVector2(0.0f, 0.0f),
                   OVector2(1.0f, 1.0f));
  }
  OText::SetFont(*font, gResources.GetTexture(kTexNumbers), 10, 1, "1234567890", from, to);
  return font;
}

// A copy of a resource model into a member model (nothing when missing).
void CopyResource(OModel* into, short index) {
  ORefPtr<OModel> source = gResources.GetModel(index);
  if (source) into->CopyFrom(source.Get());
}

// Shares a landscape picture's image with the water bottom.
void LoadBottom(const char* path) {
  if (OTexture* picture = LoadTexture(path, 2, true)) {
    // The bottom is always seen larger than its picture: the plain bilinear
    // filter is the same picture at a lower cost per pixel.
    if (picture->image) picture->image->filter = 1;
    gShallowWater.SetBottomTexture(picture);
    delete picture;
  }
}

void BuildCursor(OModel* cursor, short texture, const ORefPtr<O3DState>& blend) {
  cursor->Reset();
  BuildPlaneMesh(cursor, 40.0f, 40.0f, 1, 1, 1.0f, 1.0f);
  OMaterial* mat = cursor->GetMaterial(0);
  if (mat) mat->AddTexture(gResources.GetTexture(texture));
  cursor->ClearStates();
  if (mat) {
    mat->flags &= ~1;
    mat->GetDiffuse().Set(1, 1, 1, 1);
    mat->GetAmbient().Set(1, 1, 1, 1);
    mat->GetSpecular().Set(1, 1, 1, 1);
  }
  cursor->AddState(blend);
}

}  // namespace

void GVisualSpace::StartLevel(GGame* game, int cols, int rows, bool arcade) {
  if (!IsFogShown()) {
    Draw(true);
    m_fog->SetMode(0);
  }
  m_dragonfly->game = game;
  m_dragonfly->targetCell = -1;
  BuildLevel(game, cols, rows, arcade);
}

void GVisualSpace::BuildLevel(GGame* game, int cols, int rows, bool arcade) {
  const float d = GridDistance;
  m_field_cols = cols;
  m_field_rows = rows;
  m_game = game;

  ORefPtr<O3DState> blend(new OBlend());
  blend->Enable();
  BuildCursor(&m_cursor, kTexCursor, blend);
  BuildCursor(&m_cursor2, kTexCursor2, blend);

  m_arcade = arcade;

  // The dragonfly starts at one of the four diagonal corners.
  CopyResource(m_dragonfly.get(), kModelDragonFly);
  // A visual choice: drawn from the cosmetic stream.
  int y = CosmeticRandomInRange(-1, 1);
  int x = CosmeticRandomInRange(-1, 1);
  if (x == 0) x = 1;
  if (y == 0) y = 1;
  const float reach = static_cast<float>(std::max(cols, rows) + 5);
  m_dragonfly->SetPosition(OVector3(x * reach, y * reach, 0.0f));
  m_dragonfly->timer = -1.0;
  m_dragonfly->state = 3;

  SetFishCount(m_fish_count);
  for (ORefPtr<GVFish>& fish : m_fish) SetHeading(fish.Get(), -fish->heading);

  m_camera.SetClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  m_camera.SetFrustum(cols * d / 100.0f, 0.0f, 1.0f, 1000.0f, true);
  m_camera.SetClearFlags(14);
  SetCameraPosition(0.0f, 0.0f, 103.5f);
  LookAtPoint(0.0f, 0.0f, 0.0f);
  m_camera.RotateParentZ(kPi);
  m_camera.RotateParentY(kPi);

  gShallowWater.SetPosition(OVector3(0.0f, 0.0f, -0.1f * U));
  m_water_rows = 64;
  m_water_cols = 64;
  OMaterial water;
  water.flags = 4;
  water.GetAmbient().Set(0.359375f, 0.75390625f, 0.78515625f, 1.0f);
  water.SetAlpha(0.5f);
  gShallowWater.SetMaterial(water);

  CopyResource(&m_float_menu, kModelFloatMenu);
  m_float_menu.RotateX(-kPi / 2);
  CopyResource(&m_flower, kModelFlower);
  m_flower.RotateX(-kPi / 2);
  CopyResource(&m_menu_bar, kModelMenuBar);
  m_menu_bar.RotateX(kPi / 2);

  delete m_turtle;
  m_turtle = nullptr;
  m_turtle = new CPokkoTurtle(this);
  delete m_line_indicator;
  m_line_indicator = nullptr;
  m_line_indicator = new CLineIndicator();

  if (arcade)
    SetupArcadeLandscape();
  else
    SetupStrategyLandscape();

  const OVector3 f = m_flower.GetPosition();
  m_float_menu.SetPosition(OVector3(f.x + 3.5f, f.y - 0.7f, f.z - 1.0f));

  OLight ambient(-1);
  ambient.Disable();
  OLight* lights[2] = {&m_light0, &m_light1};
  for (int i = 0; i < 2; ++i) {
    OLight& l = *lights[i];
    l.index = i;
    l.positional = true;
    l.SetPosition(OVector3(0.0f, 0.0f, -20.0f));
    LookAtPoint(l, 0.0f, 0.0f, 0.0f);
    if (i == 0)
      l.SetAmbient(0.2f, 0.2f, 0.2f, 0.2f);
    else
      l.SetAmbient(0.0f, 0.0f, 0.0f, 1.0f);
    l.SetDiffuse(1, 1, 1, 1);
    l.SetSpecular(0.2f, 0.2f, 0.2f, 1.0f);
    l.spotCutoff = 90;
  }

  ScreenCamera.SetFrustum(1024.0f, 768.0f, 1.0f, 1000.0f, false);
  ScreenCamera.SetPosition(OVector3(512.0f, 384.0f, 100.0f));

  m_caption.font = MakeCaptionFont();
  m_caption.SetVisibleLength(0, 0);
  m_caption.SetCharSize(50.0f, 50.0f, -0.3f, 0.0f);
  m_caption.SetText(gRussianTexts ? "\xD3\xF0\xEE\xE2\xE5\xED\xFC " : "LEVEL ");
  m_caption.visible = 0;
  m_time_text.font = MakeCaptionFont();
  m_time_text.SetVisibleLength(0, 0);
  m_time_text.SetCharSize(30.0f, 30.0f, -0.3f, 0.0f);
  m_time_text.SetText(gRussianTexts ? "\xC2\xF0\xE5\xEC\xFF:" : "TIME:");
  m_time_text.visible = 0;

  m_bonus_panel->CreateFont();
}

void GVisualSpace::SetupArcadeLandscape() {
  const float d = GridDistance;
  SetCameraPosition(0.71f, 31.850607f, -42.27392f);
  m_camera.matrix.SetColumn(0, OVector3(1.0f, 0.0f, 0.0f));
  m_camera.matrix.SetColumn(1, OVector3(0.0f, -0.829039f, -0.559194f));
  m_camera.matrix.SetColumn(2, OVector3(0.0f, 0.559194f, -0.829039f));
  m_camera.SetFov(31.086586f);
  gShallowWater.Create(OVector3(0.4f, -3.3f, 3.1f), (m_field_cols + 4.3f) * d + 0.5f, (m_field_rows + 3.55f) * d,
                       m_water_cols, m_water_rows);
  CopyResource(&m_landscape, kModelLandscapeArcade);
  m_landscape.RotateX(-kPi / 2);
  m_landscape.SetPosition(OVector3(0.4f, 11.0f, 1.0f));
  m_flower.SetPosition(OVector3(11.0f, 15.0f, -0.65f));
  m_flower.PlayAnimations(0.0f, 0.0f, -1.0f);
  gShallowWater.SetWaveParams(0.012f, 5.0f, OVector3(0.0f, -4.0f, 0.0f));
  LoadBottom("DATA/f_arc.jpg");
  m_turtle->SetArcLayout(true);
}

void GVisualSpace::SetupStrategyLandscape() {
  const float d = GridDistance;
  SetCameraPosition(0.000004f, 24.429525f, -38.208294f);
  m_camera.matrix.SetColumn(0, OVector3(1.0f, 0.0f, 0.0f));
  m_camera.matrix.SetColumn(1, OVector3(0.0f, -0.848049f, -0.529921f));
  m_camera.matrix.SetColumn(2, OVector3(0.0f, 0.529921f, -0.848049f));
  m_camera.SetFov(31.086586f);
  m_flower.SetPosition(OVector3(9.5f, 11.0f, -0.65f));
  m_flower.PlayAnimations(0.0f, 0.0f, -1.0f);
  gShallowWater.Create(OVector3(0.35f, -3.3f, 3.1f), (m_field_cols + 2.3f) * d + 0.5f, (m_field_rows + 3.55f) * d,
                       m_water_cols, m_water_rows);
  CopyResource(&m_landscape, kModelLandscapeStrategy);
  m_landscape.SetPosition(OVector3(0.0f, 0.0f, 0.5f));
  m_landscape.RotateX(-kPi / 2);
  m_landscape.PlayAnimations(0.0f, -1.0f, -1.0f);
  gShallowWater.SetWaveParams(0.01f, 2.5f, OVector3(0.0f, -4.0f, 0.0f));
  LoadBottom("DATA/f_str.jpg");
  m_turtle->SetArcLayout(false);
}
