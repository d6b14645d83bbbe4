/*
 * Coordinates the preset browser and keeps its list, map, compass and mini-map on one current
 * preset. Choices from the views enter through selectPreset, commands from the bar through
 * actionListenerCallback, and both reach loadPreset, which loads the instrument and then informs
 * the views. The stacks back_ and forward_ hold the history; snapshots_ holds the remembered
 * presets and is shared by address with the list. Zoom buttons merely move the slider, whose
 * notification does the zooming.
 */
#include "soundmap/CPresetBrowser.h"

#include <algorithm>
#include <cmath>

#include "platform/gui/UiService.h"
#include "soundmap/BrowserPictures.h"
#include "soundmap/CMDSScalerEngine.h"
#include "soundmap/MapBuilderSettings.h"

namespace {

const juce::Rectangle<int> kBarBounds(0, 0, 640, 30);
// The three views share this rectangle, because setView leaves just one of them visible.
const juce::Rectangle<int> kViewBounds(0, 30, 512, 512);
const juce::Rectangle<int> kMiniMapBounds(512, 30, 128, 128);
const juce::Rectangle<int> kZoomSliderBounds(512, 158, 128, 24);
const juce::Rectangle<int> kZoomOutBounds(512, 182, 34, 23);
const juce::Rectangle<int> kZoomInBounds(544, 182, 34, 23);
const juce::Rectangle<int> kZoomActualBounds(576, 182, 34, 23);
const juce::Rectangle<int> kZoomFillBounds(608, 182, 34, 23);
const juce::Rectangle<int> kFilterBounds(512, 205, 128, 336);

constexpr int kZoomTextBoxWidth = 32;
constexpr int kZoomTextBoxHeight = 20;
const juce::Colour kZoomBackground(0xff292b2a);
const juce::Colour kZoomText(0xffdce0df);
constexpr double kZoomStep = 1.0;
constexpr double kActualZoom = 1.0;
// Zoom 1 shows a quarter of the map, so half of that brings its whole square into the view.
constexpr double kFillZoom = 0.5;
// The visible part of the map is the views' square.
constexpr int kViewSize = 512;

// What each memory is called by the commands: its load command and save command.
struct MemoryCommands {
  // Held by reference, so the bar's strings must live as long as the table.
  const juce::String& load;
  const juce::String& save;
};
// The order is that of snapshots_ and of the compass corners: north, east, south, west. One index
// addresses all three.
const std::array<MemoryCommands, CPresetBrowser::kCornerCount> kMemoryCommands = {{
    {CPresetBrowserBar::kCmdSnapNorth, CPresetBrowserBar::kCmdSnapNorthAlt},
    {CPresetBrowserBar::kCmdSnapEast, CPresetBrowserBar::kCmdSnapEastAlt},
    {CPresetBrowserBar::kCmdSnapSouth, CPresetBrowserBar::kCmdSnapSouthAlt},
    {CPresetBrowserBar::kCmdSnapWest, CPresetBrowserBar::kCmdSnapWestAlt},
}};

// The values double as positions in kToolsItems, because the menu's answer is compared with them
// directly. An item added or moved in one must be added or moved in the other.
enum ToolsItem {
  kComparePresets,
  kBuildPresetData,
  kInsertCoordinates,
  kBuildBackground,
  kScaling,
  kShowInfos,
};
constexpr std::array<const char*, 6> kToolsItems = {"Compare presets", "Build preset data for MDS",
                                                     "Insert coordinates and save", "Build background image", "MDS",
                                                     "Show infos"};

// The caller still has to add the listener and the parent; the bounds come from resized.
std::unique_ptr<juce::ImageButton> zoomButton(const char* name, const char* normal, const char* pressed) {
  auto button = std::make_unique<juce::ImageButton>(name);
  button->setButtonText("new button");
  BrowserPictures::dress(*button, normal, pressed, BrowserPictures::kBarLook);
  return button;
}

}  // namespace

CPresetBrowser::CPresetBrowser(ISoundMapSupport* support) : support_(support) {
  setName("Preset Browser");
  list_ = std::make_unique<CPresetListComponent>(support);
  addAndMakeVisible(*list_);
  morph_ = std::make_unique<CMorpherComponent>(support);
  addAndMakeVisible(*morph_);
  viewport_ = std::make_unique<ListenedViewport>("map viewport");
  map_ = new CPresetMapComponent(support);
  // Passing true gives the viewport ownership of the map, so map_ is a borrowed pointer and must
  // not be deleted here.
  viewport_->setViewedComponent(map_, true);
  addAndMakeVisible(*viewport_);
  filter_ = std::make_unique<CInstSelectorComponent>();
  addAndMakeVisible(*filter_);
  navigator_ = std::make_unique<CMapNavigator>(nullptr);
  addAndMakeVisible(*navigator_);

  zoomSlider_ = std::make_unique<SliderExt>("zoom slider");
  zoomSlider_->setTooltip("Map Zoom Factor");
  // An interval of 0 lets the slider take any value in the range, which the fitted first zoom
  // needs.
  zoomSlider_->setRange(kMinimumZoom, kMaximumZoom, 0.0);
  zoomSlider_->setSliderStyle(juce::Slider::LinearHorizontal);
  zoomSlider_->setTextBoxStyle(juce::Slider::TextBoxRight, true, kZoomTextBoxWidth, kZoomTextBoxHeight);
  zoomSlider_->setColour(juce::Slider::backgroundColourId, kZoomBackground);
  zoomSlider_->setColour(juce::Slider::textBoxTextColourId, kZoomText);
  zoomSlider_->setColour(juce::Slider::textBoxBackgroundColourId, kZoomBackground);
  zoomSlider_->addListener(this);
  addAndMakeVisible(*zoomSlider_);

  bar_ = std::make_unique<CPresetBrowserBar>();
  addAndMakeVisible(*bar_);
  zoomOut_ = zoomButton("zoom in", zoomout_png, zoomoutdown_png);
  zoomIn_ = zoomButton("zoom in", zoomin_png, zoomindown_png);
  zoomActual_ = zoomButton("zoom actual", zoomactual_png, zoomactualdown_png);
  zoomFill_ = zoomButton("zoom fit", zoomfill_png, zoomfilldown_png);
  for (juce::ImageButton* button : {zoomOut_.get(), zoomIn_.get(), zoomActual_.get(), zoomFill_.get()}) {
    button->addListener(this);
    addAndMakeVisible(*button);
  }

  navigator_->setViewedViewport(viewport_.get());
  filter_->addChangeListener(this);
  bar_->addActionListener(this);
  morph_->addActionListener(this);
  map_->setPresetSelector(this);
  // The list borrows the cache that lives inside the map, which is why the destructor deletes the
  // list before the viewport.
  list_->setPresetCache(&map_->getPresetCache());
  list_->setPresetSelector(this);
  list_->setSnapshots(snapshots_.data());

  setView(kMapView);
  setSize(kWidth, kHeight);
  // Comes after setSize, because JUCE limits the scroll position by the viewport's size, which
  // resized has just set.
  showEveryMarker();
}

// The first view shows every marker: the largest zoom at which they all lie in the view, centred
// on them. The map spreads its presets over its whole square, so that zoom 1 from a corner would
// show a quarter of them.
void CPresetBrowser::showEveryMarker() {
  const CPresetMapComponent::View first =
      map_->fittingView(kMinimumZoom, kMaximumZoom, kViewSize, viewport_->getScrollBarThickness());
  // Sent without notification, as reZoom would work out a position of its own from the old centre.
  // The map's zoom is therefore set by hand next.
  zoomSlider_->setValue(first.zoom, juce::dontSendNotification);
  map_->setZoomFactor(first.zoom);
  // The map must already have its new size, or the position could be cut to the old limits.
  viewport_->setViewPosition(first.position);
}

CPresetBrowser::~CPresetBrowser() {
  filter_->removeChangeListener(this);
  bar_->removeActionListener(this);
  morph_->removeActionListener(this);
  zoomSlider_->removeListener(this);
  for (juce::ImageButton* button : {zoomOut_.get(), zoomIn_.get(), zoomActual_.get(), zoomFill_.get()}) {
    button->removeListener(this);
  }
  // The mini-map first: it listens to the map's viewport.
  navigator_.reset();
  list_.reset();
  morph_.reset();
  viewport_.reset();
  // The map was deleted together with the viewport that owned it.
  map_ = nullptr;
  filter_.reset();
  zoomSlider_.reset();
  bar_.reset();
  zoomOut_.reset();
  zoomIn_.reset();
  zoomActual_.reset();
  zoomFill_.reset();
}

void CPresetBrowser::paint(juce::Graphics& g) { g.fillAll(juce::Colours::white); }

void CPresetBrowser::resized() {
  bar_->setBounds(kBarBounds);
  list_->setBounds(kViewBounds);
  morph_->setBounds(kViewBounds);
  viewport_->setBounds(kViewBounds);
  navigator_->setBounds(kMiniMapBounds);
  zoomSlider_->setBounds(kZoomSliderBounds);
  zoomOut_->setBounds(kZoomOutBounds);
  zoomIn_->setBounds(kZoomInBounds);
  zoomActual_->setBounds(kZoomActualBounds);
  zoomFill_->setBounds(kZoomFillBounds);
  filter_->setBounds(kFilterBounds);
}

void CPresetBrowser::setView(int view) {
  viewport_->setVisible(view == kMapView);
  list_->setVisible(view == kListView);
  morph_->setVisible(view == kMorphView);
}

// The view is read back from the visibility flags, so there is no second record to keep in step
// with setView. JUCE's isVisible reports the component's own flag, so a hidden window does not
// change the answer.
CPresetBrowser::View CPresetBrowser::getView() const {
  if (list_->isVisible()) return kListView;
  if (morph_->isVisible()) return kMorphView;
  return kMapView;
}

void CPresetBrowser::selectPreset(const CPresetCacheEntry* entry) { choose(entry, false); }

// The instrument has already changed in this case, so it is not asked to load again; just the
// history and the views follow.
void CPresetBrowser::externalSelectPreset(const CPresetCacheEntry* entry) { choose(entry, true); }

// A new choice leaves the current preset behind and forgets where "<" went.
void CPresetBrowser::choose(const CPresetCacheEntry* entry, bool external) {
  // Picking the current preset again neither reloads it nor adds to the history.
  if (entry == current_) return;
  if (current_ != nullptr) {
    back_.push_back(current_);
    bar_->enableAction(CPresetBrowserBar::kCmdPrev, true);
  }
  forward_.clear();
  bar_->enableAction(CPresetBrowserBar::kCmdNext, false);
  loadPreset(entry, external);
}

void CPresetBrowser::externalLoadPreset(int presetId) {
  // An id that yields no entry leaves the browser as it is.
  if (const CPresetCacheEntry* entry = map_->getPresetCache().lookupEntry(presetId)) externalSelectPreset(entry);
}

void CPresetBrowser::loadPreset(const CPresetCacheEntry* entry, bool external) {
  // A load requested while another is still running, for instance by something reacting to
  // programChanged, ends here without effect.
  if (loadingGuard_ != 0 || entry == nullptr) return;
  loadingGuard_ = 1;
  // Lowers the guard on every way out, an exception included; a guard left up would refuse all
  // later loads.
  struct Release {
    int& guard;
    ~Release() { --guard; }
  } release{loadingGuard_};
  if (!external) {
    support_->loadPreset(entry->id);
    // A load the browser asks for is told to the editor here. A change made elsewhere was told by
    // whoever made it, and may leave the programme edited (a morph): telling it again would take
    // the edit's mark off.
    support_->programChanged();
  }
  // History is not touched here. Callers move the stacks beforehand, while current_ still names
  // the preset being left.
  current_ = entry;
  map_->highlightPreset(entry);
  navigator_->highlightPreset(entry);
  list_->highlightPreset(entry);
  bar_->setPresetName(juce::String::fromUTF8(entry->name));
}

int CPresetBrowser::filledSnapshots() const {
  return static_cast<int>(std::count_if(snapshots_.begin(), snapshots_.end(), [](auto* s) { return s != nullptr; }));
}

void CPresetBrowser::saveSnap(int index) {
  if (current_ == nullptr || index < 0 || index >= kCornerCount) return;
  snapshots_[static_cast<size_t>(index)] = current_;
  // The load command's button carries the mark of a filled memory, not the save command's.
  bar_->toggleAction(kMemoryCommands[static_cast<size_t>(index)].load, true);
  morph_->updatePreset(current_, index);
  // The list reads snapshots_ through the pointer it was given, so a repaint is enough to show the
  // change.
  list_->repaint();
}

void CPresetBrowser::loadSnap(int index) {
  if (index < 0 || index >= kCornerCount) return;
  if (const CPresetCacheEntry* snapshot = snapshots_[static_cast<size_t>(index)]) {
    // Goes around choose, so recalling a memory adds nothing to back_ and leaves forward_ alone.
    loadPreset(snapshot, false);
  } else {
    // Asking for an empty memory fills it with the current preset instead.
    saveSnap(index);
  }
}

void CPresetBrowser::actionListenerCallback(const juce::String& command) {
  using Bar = CPresetBrowserBar;
  // What the bar's commands ask opens over the browser's window.
  const UiService::AskingWindow asking(getTopLevelComponent());
  if (command == Bar::kCmdPrev) {
    if (!back_.empty()) {
      // With A and B in back_ and C current, this loads B, leaving A in back_ and C in forward_.
      // The current preset must be pushed before loadPreset replaces it.
      if (current_ != nullptr) forward_.push_back(current_);
      const CPresetCacheEntry* entry = back_.back();
      back_.pop_back();
      loadPreset(entry, false);
    }
  } else if (command == Bar::kCmdNext) {
    if (!forward_.empty()) {
      // The mirror of the step back: the current preset returns to back_, so the two commands undo
      // each other.
      if (current_ != nullptr) back_.push_back(current_);
      const CPresetCacheEntry* entry = forward_.back();
      forward_.pop_back();
      loadPreset(entry, false);
    }
  } else if (command == Bar::kCmdZoomIn) {
    // The slider keeps the value inside its range, so no check is needed here. The synchronous
    // notification runs sliderValueChanged, and with it reZoom, before the call returns.
    zoomSlider_->setValue(zoomSlider_->getValue() + kZoomStep, juce::sendNotificationSync);
  } else if (command == Bar::kCmdZoomOut) {
    zoomSlider_->setValue(zoomSlider_->getValue() - kZoomStep, juce::sendNotificationSync);
  } else if (command == Bar::kCmdZoomActual) {
    zoomSlider_->setValue(kActualZoom, juce::sendNotificationSync);
  } else if (command == Bar::kCmdZoomFill) {
    zoomSlider_->setValue(kFillZoom, juce::sendNotificationSync);
  } else if (command == Bar::kCmdShowMap) {
    setView(kMapView);
  } else if (command == Bar::kCmdShowList) {
    setView(kListView);
  } else if (command == Bar::kCmdShowMorpher) {
    // A mix needs at least two corners; with fewer the view stays as it was and the user is told
    // why.
    if (filledSnapshots() >= 2) {
      setView(kMorphView);
    } else {
      UiService::current().showMessage(UiService::Icon::None, kNotEnoughTitle, kNotEnoughForMorphing);
    }
  } else if (command == Bar::kCmdTools) {
    showToolsMenu();
  } else {
    // Whatever is left is compared with the memories' commands; a command that matches none of
    // them has no effect.
    for (int i = 0; i < kCornerCount; ++i) {
      const MemoryCommands& commands = kMemoryCommands[static_cast<size_t>(i)];
      if (command == commands.load) loadSnap(i);
      if (command == commands.save) saveSnap(i);
    }
  }
  // Refreshed after every command, since several branches change the stacks. Choices made in the
  // views do not pass here, so choose sets the buttons itself.
  updateHistoryButtons();
}

void CPresetBrowser::updateHistoryButtons() {
  bar_->enableAction(CPresetBrowserBar::kCmdPrev, !back_.empty());
  bar_->enableAction(CPresetBrowserBar::kCmdNext, !forward_.empty());
}

void CPresetBrowser::buttonClicked(juce::Button* button) {
  // Clicks are turned into the bar's commands, so both ways of zooming share one path.
  if (button == zoomOut_.get()) actionListenerCallback(CPresetBrowserBar::kCmdZoomOut);
  if (button == zoomIn_.get()) actionListenerCallback(CPresetBrowserBar::kCmdZoomIn);
  if (button == zoomActual_.get()) actionListenerCallback(CPresetBrowserBar::kCmdZoomActual);
  if (button == zoomFill_.get()) actionListenerCallback(CPresetBrowserBar::kCmdZoomFill);
}

void CPresetBrowser::sliderValueChanged(juce::Slider* slider) {
  if (slider != zoomSlider_.get() || viewport_->getViewedComponent() != map_) return;
  reZoom(zoomSlider_->getValue());
}

// The point of the map under the centre of the visible area stays there, unless the new position
// would pass the map's edge.
void CPresetBrowser::reZoom(double zoom) {
  const int oldSize = static_cast<int>(CPresetMapComponent::kMapSize * static_cast<double>(map_->getZoomFactor()));
  const juce::Rectangle<int> area = viewport_->getViewArea();
  // The centre is kept as a fraction of the map: an area starting at 256 and 512 wide, on a map of
  // 1024, gives 512 / 1024 = 0.5. It has to be taken before the zoom changes.
  const double centreX = (area.getX() + area.getWidth() * 0.5) / oldSize;
  const double centreY = (area.getY() + area.getHeight() * 0.5) / oldSize;
  map_->setZoomFactor(static_cast<float>(zoom));
  // Read back from the map instead of using the argument, so the position matches the factor the
  // map really holds.
  const int newSize = static_cast<int>(CPresetMapComponent::kMapSize * static_cast<double>(map_->getZoomFactor()));
  const int limit = newSize - kViewSize;
  // The area is square: its width serves for both axes, as the viewport held it before the zoom.
  const int half = area.getWidth() / 2;
  // If the map grows to 2048, a centre of 0.5 lies at 1024, and less half of 512 that gives 768,
  // within the limit of 1536. For a map smaller than the view the limit is negative, and the outer
  // maximum makes the position 0.
  const int x = std::max(std::min(static_cast<int>(centreX * newSize) - half, limit), 0);
  const int y = std::max(std::min(static_cast<int>(centreY * newSize) - half, limit), 0);
  viewport_->setViewPosition(x, y);
}

void CPresetBrowser::changeListenerCallback(juce::ChangeBroadcaster* source) {
  if (source != filter_.get()) return;
  // Both views take the mask, whichever is visible, so switching between them keeps the filter.
  map_->updateInstVisibility(filter_->getMask());
  list_->updateInstVisibility(filter_->getMask());
}

void CPresetBrowser::forceReloading() { support_->closeSoundMap(); }

bool CPresetBrowser::editMapSettings(CPresetCache&) {
  MapBuilderSettings panel;
  // The panel lives just for this call, and the answer tells the caller whether to go on.
  return MapBuilderSettings::editWeights(panel, this);
}

void CPresetBrowser::showToolsMenu() {
  UiService::Menu menu;
  for (const char* title : kToolsItems) {
    UiService::MenuItem item;
    item.title = title;
    menu.items.push_back(item);
  }
  const juce::Point<int> at = juce::Desktop::getMousePosition();
  // A rectangle without extent at the mouse position serves as the menu's anchor.
  menu.target = CRect(at.x, at.y, at.x, at.y);
  const std::vector<int> picked = UiService::current().showMenu(menu);
  // Anything but a single pick, such as an empty answer, does nothing.
  if (picked.size() != 1) return;
  switch (picked[0]) {
    case kComparePresets:
      if (filledSnapshots() >= 2) {
        morph_->debugDumpSnapshots();
      } else {
        UiService::current().showMessage(UiService::Icon::None, kNotEnoughTitle, kNotEnoughForComparing);
      }
      break;
    case kBuildBackground: {
      // A cache of its own is loaded for the picture, so the one the map and the list are using is
      // not disturbed.
      CPresetCache cache;
      cache.loadCache(support_);
      cache.computeBackImage(support_);
      break;
    }
    case kScaling:
      rebuildMapHere();
      break;
    default:
      break;
  }
}

// The map rebuilt on this thread, without a progress window, with the weights the user confirmed.
void CPresetBrowser::rebuildMapHere() {
  CPresetCache cache;
  // Asked before any work starts, so declining leaves everything unchanged.
  if (!editMapSettings(cache)) return;
  std::vector<std::vector<float>> features;
  std::vector<MapPoint> points;
  // Each step feeds the next: the build fills features, the scaling turns them into points, and
  // the update puts those points into the cache.
  cache.buildCache(support_, features);
  CMDSScalerEngine().scale(points, features);
  cache.updateCache(support_, points);
  // Comes last, once the update is done. The open map still works with the cache it had before, so
  // the sound map is closed and not refreshed in place.
  forceReloading();
}
