#pragma once

// What assistive technology reads of the window, as a screen reader reads the platform's standard
// controls. Each view's widget takes a role from what the view is (a row is a list item), and each
// control a name from what its view already knows: its title, its text or placeholder, the label
// beside it, the texts of its row, the caption under it, or the word for what its picture does, in
// the interface language. Renderers and presenters set names and states when what they show
// changes (the setters do nothing when the value is the one set already); GTK keeps the states of
// its own controls (checked, disabled, a slider's value). `CoveredContent` takes out of the tree
// what a layer on top covers, and gives it back when the layer goes.

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Geometry.h"

namespace tq {
class BarButtonItem;
class Button;
class MapAnnotation;
class SegmentedControl;
class TextField;
class View;
class WebView;
struct Image;
}  // namespace tq

namespace tq::desktop {

class Mirror;
class Presenters;

// The role of the widget made for `view`: a row is a list item in a list, a page a document, a
// star rating a picture; any other view is a group without a name, which screen readers pass over
// (its controls and texts have roles of their own).
GtkAccessibleRole accessibleRoleOf(const View& view);

// The name a screen reader reads for `widget`; an empty one takes it away.
void setAccessibleName(GtkWidget* widget, const std::string& name);
void setAccessibleDescription(GtkWidget* widget, const std::string& description);
void setAccessibleSelected(GtkWidget* widget, bool selected);
void setAccessibleChecked(GtkWidget* widget, std::optional<bool> checked);
void setAccessibleExpanded(GtkWidget* widget, std::optional<bool> expanded);
// Out of the tree (with what it holds), or back in it.
void setAccessibleHidden(GtkWidget* widget, bool hidden);
// A picture drawn as part of a control, which reads the control's name: never in the tree.
GtkWidget* partPicture(GdkPaintable* paintable);

// Whether a text says something in words: a time ("0:12") or signs ("›", "+") alone name nothing.
// A letter is an ASCII one, or any character beyond ASCII but the punctuation, arrows and
// mathematical signs (U+00A0 to U+00BF, U+2000 to U+2BFF).
bool hasWords(std::string_view text);

// Names from the view tree, in the interface language; empty when the tree says nothing.
// What a picture of the bundle shows a control does ("close" closes).
std::string pictureWord(const std::optional<Image>& picture);
// A button: the label the screen gave it, its title, the caption under it, its picture's word, or
// the texts of what it lies over (a clear button over a field or a label), placed in its holder
// at `room` (its holder's frame when not given).
std::string buttonName(const Button& button, std::optional<Size> room = std::nullopt);
std::string segmentName(const SegmentedControl& control, int segment);
std::string barItemName(const BarButtonItem& item);
// A text field: its placeholder, else the label beside it.
std::string fieldName(const TextField& field);
// The label a control stands beside in its row (a switch's, a slider's), or above it.
std::string labelBeside(const View& control);
// What a row shows, as one line: its texts and ratings in order.
std::string rowName(const View& row);
// "4.5 of 5".
std::string ratingText(double rating, int stars);
// A screen's title as read: a count such as "2/3" reads "2 of 3" (a reader would say a fraction).
std::string titleName(const std::string& title);
// A map's pin: "Point 3, Old Town".
std::string pinName(const MapAnnotation& pin);
// A page: the label the screen gave it, else the label beside it.
std::string pageName(const WebView& page);

// Names the control a view's widget draws (the GTK control it holds, or the widget) from what the
// view knows now, with its states; a view that is no control is left as it is.
void describeView(GtkWidget* widget, const View& view);
// After a flush, for the views that changed: the controls named from them are named again (a
// row from its texts, a button from its caption, a switch from the label beside it).
void describeAround(const std::vector<const View*>& changed, Mirror& mirror);

// An alert drawn as `card`: a dialog named by its title and described by its message.
void nameAlert(GtkWidget* card, GtkWidget* title, GtkWidget* message);

// Keeps out of the accessibility tree what a person cannot reach because a layer lies over it:
// everything but a dialog while one shows, the screens under the screen on top, what a panel on
// that screen wholly covers, and each control a click does not reach (something lies over its
// middle). What it took out goes back once it is reached again. It looks after the window has
// been drawn following a change, when GTK has placed what changed.
class CoveredContent {
public:
    // `topLayer`: what a person reaches now (the dialog, else the screen on top's widget);
    // `layers`: the widgets drawn over the views that stay reachable with it (the keyboard's
    // toolbar, the system player's bar).
    CoveredContent(GtkWindow* window, Mirror& mirror, Presenters& presenters, std::function<GtkWidget*()> topLayer,
                   std::function<std::vector<GtkWidget*>()> layers);
    ~CoveredContent();
    CoveredContent(const CoveredContent&) = delete;
    CoveredContent& operator=(const CoveredContent&) = delete;

    // After each flush of the mirror: the next drawn frame looks at what is covered.
    void sync();
    // Looks now (tests, and the frame after a change).
    void update();

private:
    std::vector<GtkWidget*> covered() const;

    GtkWindow* window_;
    Mirror& mirror_;
    Presenters& presenters_;
    std::function<GtkWidget*()> topLayer_;
    std::function<std::vector<GtkWidget*>()> layers_;
    GWeakRef frameClock_;
    gulong afterPaint_ = 0;
    bool changed_ = false;
    std::vector<GWeakRef*> hidden_;  // what this took out of the tree
};

}  // namespace tq::desktop
