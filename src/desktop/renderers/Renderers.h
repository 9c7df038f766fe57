#pragma once

// The renderers of every view kind, each a small object; Renderers.cpp keys them by kind.

#include <memory>
#include <vector>

#include "desktop/Renderer.h"

namespace tq {
class BarButtonItem;
}

namespace tq::desktop {

class Images;

// Set on the button drawn for a bar button item: the item it stands for (a `BarButtonItem*`).
inline constexpr const char* kBarItemKey = "tq-bar-item";

// On a control drawn for a view that is not mirrored as a widget of its own (a callout's button,
// which its map draws): that view, held weakly, by which the control is found again once drawn anew.
inline void setDrawnFor(GtkWidget* control, const std::shared_ptr<View>& view) {
    g_object_set_data_full(G_OBJECT(control), "tq-drawn-for", new std::weak_ptr<View>(view),
                           +[](gpointer data) { delete static_cast<std::weak_ptr<View>*>(data); });
}

inline std::shared_ptr<View> drawnFor(GtkWidget* control) {
    auto* held = static_cast<std::weak_ptr<View>*>(g_object_get_data(G_OBJECT(control), "tq-drawn-for"));
    return held ? held->lock() : nullptr;
}

const Renderer& viewRenderer();
const Renderer& labelRenderer();
const Renderer& imageViewRenderer();
const Renderer& buttonRenderer();
const Renderer& activityIndicatorRenderer();
const Renderer& segmentedControlRenderer();
const Renderer& sliderRenderer();
const Renderer& switchRenderer();
const Renderer& textFieldRenderer();
const Renderer& starRatingRenderer();
const Renderer& scrollViewRenderer();
const Renderer& tableViewRenderer();
const Renderer& tableViewCellRenderer();
const Renderer& imageScrollViewRenderer();
const Renderer& navigationBarRenderer();
const Renderer& toolbarRenderer();
const Renderer& webViewRenderer();
const Renderer& videoLayerRenderer();
const Renderer& panoramaRenderer();
// The native map module's own (see NativeMapModule.h); the window takes it from the module.
const Renderer& mapViewRenderer();

// Fills `box` with a button per bar button item (spaces as room); a click taps the item.
void fillBarItems(GtkWidget* box, const std::vector<std::shared_ptr<BarButtonItem>>& items, Images& images);

}  // namespace tq::desktop
