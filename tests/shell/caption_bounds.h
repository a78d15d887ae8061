// Where a screen's field captions land in the window: each character's cell
// (its advance by its height) through the control's camera, against the
// field's own box and (with a window size) the window. Shared by the screen
// tests with and without a display.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/shell/ginterface.h"
#include "gui/o3dbutton.h"
#include "scene/ocamera.h"

inline void ExpectCaptionsInsideTheirBoxes(GInterface* screen, int width, int height, const char* what) {
  ASSERT_NE(screen, nullptr) << what;
  int checked = 0;
  for (OControl* child : screen->Children()) {
    auto* field = dynamic_cast<O3DButton*>(child);
    if (!field || !field->caption || !field->camera || !field->caption->GetText()) continue;
    OText& caption = *field->caption;
    std::vector<OTextQuad> quads;
    caption.Layout(&quads);
    OMatrix world;
    caption.GetWorldMatrix(&world);
    const OMatrix& toWindow = field->camera->GetScreenMatrix();
    const float advance = caption.charWidth * (1.0f + caption.spacingX);
    if (caption.alignment == 0 && !quads.empty()) {
      // A left-aligned caption starts clear of the box's left edge (its
      // frame): at least half a character's step inside.
      const OTextQuad& q = quads.front();
      const OVector3 start = ProjectToWindow(toWindow, world * OVector3(q.x, q.y, 0.0f));
      const OVector3 step = ProjectToWindow(toWindow, world * OVector3(q.x + advance, q.y, 0.0f));
      EXPECT_GE(start.x, field->x0 + 0.5f * (step.x - start.x))
          << what << " \"" << caption.GetText() << "\" starts at " << start.x << " on the box's left edge " << field->x0;
    }
    for (const OTextQuad& q : quads) {
      if (q.code == ' ' || q.code == '\n') continue;
      for (float dx : {0.0f, advance})
        for (float dy : {0.0f, caption.charHeight}) {
          const OVector3 p = ProjectToWindow(toWindow, world * OVector3(q.x + dx, q.y + dy, 0.0f));
          const std::string at = std::string(what) + " \"" + caption.GetText() + "\" at (" +
                                 std::to_string(p.x) + ", " + std::to_string(p.y) + ") in the box " +
                                 std::to_string(field->x0) + ".." + std::to_string(field->x1) + ", " +
                                 std::to_string(field->y0) + ".." + std::to_string(field->y1);
          EXPECT_GE(p.x, field->x0 - 1.0f) << at;
          EXPECT_LE(p.x, field->x1 + 1.0f) << at;
          EXPECT_GE(p.y, field->y0 - 1.0f) << at;
          EXPECT_LE(p.y, field->y1 + 1.0f) << at;
          if (width > 0) {
            EXPECT_TRUE(p.x >= 0.0f && p.x <= width && p.y >= 0.0f && p.y <= height) << at;
          }
        }
      ++checked;
    }
  }
  EXPECT_GT(checked, 0) << what << ": no caption was checked";
}
