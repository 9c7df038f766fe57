#include "screens/tour/ZoomImageController.h"

#include <algorithm>

#include "app/AppDelegate.h"
#include "platform/ui/LayoutBuilder.h"
#include "platform/ui/Storyboard.h"

namespace tq {

namespace {
constexpr double kBarHeight = 44;
}

ZoomImageController::ZoomImageController() : app(AppDelegate::shared()) {}

void ZoomImageController::loadView() {
    ImageViewerController::loadView();
    // A screen of its own: nothing of the screen that opened it shows around the picture.
    view().setBackgroundColor(Color::black());
    // The close button sits in a bar above the picture: the picture is fitted to the room below
    // it, so that none of it lies under the bar.
    auto bar = std::make_shared<Toolbar>(Rect(0, 0, view().frame().width(), kBarHeight));
    bar->setIdentifier("toolbar");
    std::weak_ptr<ZoomImageController> weak = std::static_pointer_cast<ZoomImageController>(shared_from_this());
    btnClose = std::make_shared<BarButtonItem>("", [weak] {
        if (auto self = weak.lock()) self->close();
    });
    bar->setItems({btnClose});
    view().addSubview(bar);
    sizeConstraint(view(), bar, LayoutAttribute::height, kBarHeight, "toolbarHeight");
    offsetConstraint(view(), bar, LayoutAttribute::top, LayoutAnchor::containerEdge, 0, "toolbarTop");
    auto picture = view().subviews().front();
    placePicture();
    offsetConstraint(view(), picture, LayoutAttribute::top, LayoutAnchor::containerEdge, kBarHeight, "pictureTop");
    offsetConstraint(view(), picture, LayoutAttribute::bottom, LayoutAnchor::containerEdge, 0, "pictureBottom");
}

// The picture takes the room under the bar; a new room fits it whole again.
void ZoomImageController::placePicture() {
    const Rect bounds = view().frame();
    imageScrollView().setFrame(Rect(0, kBarHeight, bounds.width(), std::max(0.0, bounds.height() - kBarHeight)));
}

void ZoomImageController::viewDidResize() {
    ImageViewerController::viewDidResize();
    placePicture();
}

void ZoomImageController::viewDidLoad() {
    ImageViewerController::viewDidLoad();
    btnClose->setTitle(app.text("Close"));
    imageScrollView().setDisplayMode(ImageDisplayMode::fit);
    imageScrollView().setImage(imageToZoom);
    imageScrollView().setAccessibilityLabel(pictureTitle);
}

void ZoomImageController::close() { dismiss(true); }

void ZoomImageController::registerIn(StoryboardRegistry& registry) {
    for (const char* name : {"Main", "Main-ipad"}) {
        registry.storyboard(name).registerScreen("ZoomImageController",
                                                 [] { return std::make_shared<ZoomImageController>(); });
    }
}

}  // namespace tq
