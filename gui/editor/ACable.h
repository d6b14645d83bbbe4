#pragma once
// A jack: the patch point of a module on the panel. An output jack names a signal source by its
// output id; an input jack is bound to a cable-input parameter whose value is the id of the output
// that feeds it (−1 no cable, −2 the input's default connection bypassed). Jacks hold no
// connection of their own: they draw themselves from their connector style and hand presses,
// drags and releases to the editor's connection manager (taken from the instrument interface at
// construction, so the editor sets it before building the panels), which turns them into cables
// and parameter changes. A right press or shift press opens the jack's connection menu instead.
//
// The manager highlights every jack that can take the other end while a cable is dragged: a
// highlighted jack strokes a yellow ring over its picture. Jacks talk to the manager in root-panel
// coordinates.
//
// Every jack of this product has family 1 (audio); families 2 (trigger) and 4 (sync) only open
// their connection menus.

#include <string>

#include "gui/toolkit/AAssignableComponent.h"
#include "platform/gui/CColor.h"

class ACableConnectorStyle;
class CBitmap;
class CableConnectionManager;
class InstrumentInterface;

class ACable : public AAssignableComponent {
 public:
  enum Family { kAudio = 1, kTrigger = 2, kSync = 4 };
  // Component types, which the connection manager tests when a cable is dropped.
  enum Type { kInputType = 1, kOutputType = 2 };
  static constexpr CColor kHighlightColor = MakeCColor(224, 192, 0, 255);

  // Sized by the style.
  ACable(ACableConnectorStyle* style, InstrumentInterface* instrument, int id, const std::string& name, int family,
         bool assignable);

  // The module's name: the jack's category in the connection menus.
  void setCatName(const std::string& category) { category_ = category; }
  const std::string& getCatName() const { return category_; }
  virtual void setHighLight(bool highlighted);
  bool isHighLighted() const { return highlighted_; }

  int getId() const { return id_; }
  const std::string& getName() const { return name_; }
  int getFamily() const { return family_; }
  ACableConnectorStyle* getStyle() const { return style_; }
  // The jack's centre relative to the root panel, where cables end.
  CPoint getCentre() const;

 protected:
  // The pointer at (x, y) of the jack, in root-panel coordinates.
  CPoint rootPoint(int x, int y) const;
  // The panel's background under the jack at (x, y) of the context.
  void paintBackground(CDrawContext* context, int x, int y);
  // `bitmap` (a picture of the style) into `rect` from `offset`, keyed when the style says so.
  void paintPicture(CDrawContext* context, CBitmap* bitmap, const CRect& rect, const CPoint& offset = CPoint(0, 0));
  // The highlight ring through the corners of `rect`, when highlighted.
  void paintHighlight(CDrawContext* context, const CRect& rect);
  // Whether a press with these buttons opens the connection menu rather than a cable drag.
  bool pressOpensMenu(int buttons) const;

  InstrumentInterface* instrument_;
  CableConnectionManager* manager_;
  ACableConnectorStyle* style_;
  int id_;
  std::string name_;
  std::string category_;
  int family_;
  bool highlighted_ = false;
};
