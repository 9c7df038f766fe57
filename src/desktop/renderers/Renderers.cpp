/*
 * Picks the renderer for a view by walking a fixed table of kind tests in order and taking the
 * first one that matches. It falls back to the plain view renderer when no row fits.
 */
#include "desktop/renderers/Renderers.h"

#include <functional>
#include <vector>

#include "desktop/NativeMapModule.h"
#include "platform/map/MapView.h"
#include "platform/media/PanoramaView.h"
#include "platform/media/VideoPlayer.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageScrollView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Slider.h"
#include "platform/ui/StarRatingView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/web/WebView.h"

namespace tq::desktop {

namespace {

// One row pairs a test of a view's dynamic type with the accessor that hands back that kind's
// renderer.
struct Entry {
    bool (*is)(const View&);
    const Renderer& (*renderer)();
};

template <class T>
bool isKind(const View& view) {
    return dynamic_cast<const T*>(&view) != nullptr;
}

// The most specific kind first: a table view is a scroll view too.
const std::vector<Entry>& table() {
    // Built once, on the first call. Rows are tried top to bottom, so a kind must sit above any
    // kind it derives from, or the broader row would take its views.
    static const std::vector<Entry> entries = {
        {isKind<Label>, labelRenderer},
        {isKind<Button>, buttonRenderer},
        {isKind<SegmentedControl>, segmentedControlRenderer},
        {isKind<Slider>, sliderRenderer},
        {isKind<Switch>, switchRenderer},
        {isKind<TextField>, textFieldRenderer},
        {isKind<ActivityIndicatorView>, activityIndicatorRenderer},
        {isKind<StarRatingView>, starRatingRenderer},
        {isKind<TableView>, tableViewRenderer},
        {isKind<ImageScrollView>, imageScrollViewRenderer},
        {isKind<ScrollView>, scrollViewRenderer},
        {isKind<TableViewCell>, tableViewCellRenderer},
        {isKind<NavigationBar>, navigationBarRenderer},
        {isKind<Toolbar>, toolbarRenderer},
        {isKind<WebView>, webViewRenderer},
        {isKind<VideoPlayerLayer>, videoLayerRenderer},
        {isKind<PanoramaView>, panoramaRenderer},
        {isKind<MapView>, nativeMapViewRenderer},
        {isKind<ImageView>, imageViewRenderer},
    };
    return entries;
}

}  // namespace

const Renderer& rendererFor(const View& view) {
    // A linear scan, with one dynamic_cast per row, runs on every call.
    for (const auto& entry : table()) {
        if (entry.is(view)) return entry.renderer();
    }
    // Views that match no row, plain views among them, get the generic renderer.
    return viewRenderer();
}

}  // namespace tq::desktop
