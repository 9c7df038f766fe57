/*
 * A table cell that shows one tour, with all its views built in code when it is constructed.
 * `configureCell` then fills them from `tour`, and the result depends on `app.isMyTour`. A stored
 * tour shows its city and country, a size caption and an update button tagged with its numeric
 * identifier. A catalogue tour shows a localised place, a network badge, its other languages and a
 * picture loaded from the web. The rating row exists twice, and `layoutSubviews` hides the copy
 * that does not fit the current screen orientation. A tap on an update button goes to
 * `cellDelegate`, which reads the button's tag.
 */
#include "screens/browse/CatalogueCell.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "app/AppDelegate.h"
#include "product/ProductSites.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/Numbers.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/LayoutBuilder.h"
#include "platform/ui/StackView.h"
#include "platform/ui/TableView.h"
#include "storage/TourFiles.h"
#include "ui/common/LanguageNames.h"

namespace tq {
namespace {

// The content height when no distance line is shown; `showDistance` sets the content frame back to
// it.
constexpr double kRowHeightWithoutDistance = 105;
constexpr double kPhonePictureWidth = 120;
// Used for red, green and blue alike, fully opaque, as the selected row's background.
constexpr double kSelectedGrey = 0.859375;
constexpr double kLanguageFontSize = 15;
// The place, the distance and the captions of the rating row: smaller than the title and languages.
constexpr double kSecondaryFontSize = 13;
// Converts kilometres to miles in `catalogueDistanceValue`.
constexpr float kMilesPerKilometre = 0.62137f;

// The language versions in the order the line lists them.
const std::array<const char*, 15> kLanguageVersions = {"en", "es", "fr", "ru", "it", "de", "pt", "tr",
                                                       "tw", "el", "ar", "ja", "cn", "pl", "ko"};

// Every part of the language line has the same size, colour, alignment and tail truncation. Only
// the weight differs: semibold for the tour's own language, regular for the others.
AttributedString languagePart(const std::string& text, FontWeight weight) {
    AttributedString part;
    part.text = text;
    part.font = Font::system(kLanguageFontSize, weight);
    part.foregroundColor = Color::black();
    part.alignment = TextAlignment::left;
    part.lineBreakMode = LineBreakMode::byTruncatingTail;
    return part;
}

// A missing text reads as empty.
std::string valueOr(const std::optional<std::string>& text) { return text.value_or(""); }

// A present, non-empty text.
bool hasText(const std::optional<std::string>& text) { return text && !text->empty(); }

// Inside a stack view, the child is arranged by the stack and `frame` is ignored. Anywhere else,
// `addView` places it at `frame`.
template <class T>
std::shared_ptr<T> addOutlet(View& parent, const std::string& name, Rect frame = {}) {
    if (auto* stack = dynamic_cast<StackView*>(&parent)) {
        auto view = std::make_shared<T>();
        view->setIdentifier(name);
        stack->addArrangedSubview(view);
        return view;
    }
    return addView<T>(parent, name, frame);
}

}  // namespace

// The distance text is taken as kilometres. Text that does not parse gives nullopt, which hides
// the distance line. For "km" the text comes back unchanged. Any other unit gives miles with two
// decimals, padded to five characters: "10" becomes 6.2137, shown as " 6.21".
std::optional<std::string> catalogueDistanceValue(const std::string& distance, const std::string& unit) {
    auto kilometres = parseDouble(distance);
    if (!kilometres) return std::nullopt;
    if (unit == "km") return distance;
    char text[64];
    // The product is computed in float, so only about seven significant digits survive.
    float miles = static_cast<float>(*kilometres) * kMilesPerKilometre;
    std::snprintf(text, sizeof text, "%5.2f", static_cast<double>(miles));
    return std::string(text);
}

void CatalogueCell::registerIn(TableView& table) {
    // Each new cell builds its whole layout in its constructor.
    table.registerCell(cellIdentifier, [] { return std::make_shared<CatalogueCell>(); });
}

CatalogueCell::CatalogueCell() : TableViewCell(TableViewCellStyle::defaultStyle, cellIdentifier), app(AppDelegate::shared()) {
    buildLayout();
}

// The cell's layout as its layout file holds it: a row of the thumbnail's column, as wide as its
// constraints say, and a column that takes the rest of the width: the texts, then the two rating
// rows. The standard views of a cell are not used.
void CatalogueCell::buildLayout() {
    auto& content = contentView();
    // A starting width of 320; the table sizes the content view later.
    const double width = 320;
    content.setFrame(Rect(0, 0, width, kRowHeightWithoutDistance));
    // The cell's standard label and image views stay hidden, so only the views built here are
    // drawn.
    for (View* standard : {static_cast<View*>(&textLabel()), static_cast<View*>(&detailTextLabel()),
                           static_cast<View*>(&imageView())}) {
        standard->setHidden(true);
    }
    content.setArrangement(Arrangement::row(8, Alignment::leading));
    // The picture column starts 88 by 88 at (8, 8). Its height and width constraints are added at
    // the end of this method.
    auto left = addOutlet<StackView>(content, "stackLeft", Rect(8, 8, 88, 88));
    left->setAxis(LayoutAxis::vertical);
    offsetConstraint(content, left, LayoutAttribute::leading, LayoutAnchor::containerEdge, 8, "stackLeftLeading");
    offsetConstraint(content, left, LayoutAttribute::top, LayoutAnchor::containerEdge, 8, "stackLeftTop");
    // A column of texts with 2-point gaps, packed at the top. It stretches across the width the
    // picture leaves.
    auto texts = addOutlet<View>(content, "stackTexts");
    texts->setArrangement(Arrangement::column(2).packed(Pack::start));
    texts->setStretches(true);
    offsetConstraint(content, texts, LayoutAttribute::top, LayoutAnchor::containerEdge, 4, "stackTextsTop");
    offsetConstraint(content, texts, LayoutAttribute::trailing, LayoutAnchor::containerEdge, 8, "stackTextsTrailing");
    thumbnail = addOutlet<ImageView>(*left, "thumbnail");
    thumbnail->setContentMode(ContentMode::scaleAspectFill);
    thumbnail->setClipsToBounds(true);

    auto right = addOutlet<StackView>(*texts, "stackRight");
    right->setAxis(LayoutAxis::vertical);
    right->setArrangement(right->arrangement().packed(Pack::start));
    lblTitle = addOutlet<Label>(*right, "lblTitle");
    // A long title wraps onto a second line, then truncates.
    lblTitle->setNumberOfLines(2);
    lblTitle->setFont(Font::system(15, FontWeight::semibold));
    lblLanguage = addOutlet<Label>(*right, "lblLanguage");
    lblCity = addOutlet<Label>(*right, "lblCity");
    lblDistanceFrom = addOutlet<Label>(*right, "lblDistanceFrom");
    for (const auto& line : {lblCity, lblDistanceFrom}) line->setFont(Font::system(kSecondaryFontSize));

    // Builds one rating row under the given name suffix, storing its views in the members passed
    // by reference. Every row is 20 high.
    auto ratingRow = [&](const std::string& suffix, std::shared_ptr<View>& row, std::shared_ptr<Label>& notRated,
                         std::shared_ptr<StarRatingView>& stars, std::shared_ptr<ImageView>& badge,
                         std::shared_ptr<Label>& size, std::shared_ptr<Button>& update) {
        row = addOutlet<View>(*texts, "viewRatingBottom" + suffix);
        sizeConstraint(*texts, row, LayoutAttribute::height, 20, "viewRatingBottom" + suffix + "Height");
        row->setArrangement(Arrangement::row(6, Alignment::center).packed(Pack::start));
        notRated = addOutlet<Label>(*row, "lblNotRated" + suffix);
        notRated->setFont(Font::system(kSecondaryFontSize));
        stars = addOutlet<StarRatingView>(*row, "ratingView" + suffix);
        stars->setEditable(false);
        badge = addOutlet<ImageView>(*row, "imgNetwork" + suffix);
        // A bundle picture brings no size of its own: the badge is drawn at its proportions, 4 by 1.
        sizeConstraint(*row, badge, LayoutAttribute::width, 80, "imgNetwork" + suffix + "Width");
        sizeConstraint(*row, badge, LayoutAttribute::height, 20, "imgNetwork" + suffix + "Height");
        badge->setContentMode(ContentMode::scaleAspectFit);
        size = addOutlet<Label>(*row, "lblSize" + suffix);
        // The caption takes the room the row has to spare: an estimate of its width falls short of
        // some drawn texts ("Tamaño:").
        size->setStretches(true);
        size->setFont(Font::system(kSecondaryFontSize));
        update = addOutlet<Button>(*row, "btnUpdate" + suffix);
        update->setHidden(true);
        // The button passes itself along, so the tour's tag travels with it to the delegate.
        update->addAction(ControlEvent::touchUpInside, [this](Control& sender) {
            updateTourWithSender(static_cast<Button&>(sender));
        });
    };
    // The row without a suffix is for portrait; the "Land" row is for landscape.
    ratingRow("", viewRatingBottom, lblNotRated, ratingView, imgNetwork, lblSize, btnUpdate);
    ratingRow("Land", viewRatingBottomLand, lblNotRatedLand, ratingViewLand, imgNetworkLand, lblSizeLand, btnUpdateLand);

    // A phone's row leaves the texts and the rating row most of its narrow width; a tablet's sizes
    // follow the orientation (layoutSubviews).
    const double pictureWidth = Environment::current().device().idiom == DeviceIdiom::pad ? 200 : kPhonePictureWidth;
    // These constraints are kept because `layoutSubviews` changes them on a tablet. A phone keeps
    // 88 high and 120 wide.
    constHeightLeftView = sizeConstraint(content, left, LayoutAttribute::height, 88, "constHeightLeftView");
    constHeightImage = sizeConstraint(content, thumbnail, LayoutAttribute::height, 88, "constHeightImage");
    constWidthStackLeft = sizeConstraint(content, left, LayoutAttribute::width, pictureWidth, "constWidthStackLeft");
    constWidthtImage = sizeConstraint(content, thumbnail, LayoutAttribute::width, pictureWidth, "constWidthtImage");
}

// This relies on the constructor having already created the thumbnail and both star views.
void CatalogueCell::awakeFromNib() {
    TableViewCell::awakeFromNib();
    thumbnail->setCornerRadius(5);
    ratingView->setFillMode(StarFillMode::precise);
    ratingViewLand->setFillMode(StarFillMode::precise);
}

// Example: a catalogue tour in "fr" whose "en" and "de" identifiers are set reads
// `languageName("fr")` in semibold, then " | " and the English name, then " | " and the German
// name. The extra names follow `kLanguageVersions` order. A stored tour shows only its own
// language.
AttributedString CatalogueCell::languageLine() const {
    const std::string own = tour ? valueOr(tour->language) : std::string();
    AttributedString line = languagePart(languageName(own), FontWeight::semibold);
    if (!tour || app.isMyTour) return line;
    for (const char* code : kLanguageVersions) {
        const auto id = versionIdentifier(*tour, code);
        // A missing identifier, or "0", means there is no such version. The tour's own code is
        // skipped so it is not listed twice.
        if (!id || *id == "0" || code == own) continue;
        line.append(languagePart(std::string(" | ") + languageName(code), FontWeight::regular));
    }
    return line;
}

// Without a tour, the cell keeps whatever it showed before. `showDownloadedTourControls` must run
// before `showRatingState`, because the latter reads the tag the former sets on `btnUpdate`.
void CatalogueCell::configureCell() {
    if (!tour) return;
    lblLanguage->setAttributedText(languageLine());
    lblTitle->setText(valueOr(tour->title));
    lblNotRated->setText(app.text("NotRated"));
    lblNotRatedLand->setText(app.text("NotRated"));
    btnUpdate->setHidden(true);
    btnUpdateLand->setHidden(true);
    showPlace();
    if (app.isMyTour) showDownloadedTourControls();

    // Each fill installs a fresh grey view for the selected state.
    auto selected = std::make_shared<View>();
    selected->setBackgroundColor(Color{kSelectedGrey, kSelectedGrey, kSelectedGrey, 1});
    setSelectedBackgroundView(selected);

    showThumbnail();
    showRatingState();
    showDistance();
    // Asks for a layout so `layoutSubviews` picks the row for the current orientation.
    setNeedsLayout();
}

void CatalogueCell::showPlace() {
    // A stored tour shows its city name, followed by ", country" only when the country name is not
    // empty.
    if (app.isMyTour) {
        std::string place = tour->city ? valueOr(tour->city->name) : std::string();
        if (tour->city && hasText(tour->city->country_name)) place += ", " + *tour->city->country_name;
        lblCity->setText(place);
        return;
    }
    std::optional<std::string> city, state, country;
    std::string badge;
    // Names follow `tempLang`, giving for example "city (state), country". In Spanish, a missing
    // city name falls back to the English one.
    if (app.tempLang == kFrench) {
        city = tour->city_name_fr, state = tour->state_name_fr, country = tour->country_nom_fr;
        badge = "network-fr.png";
    } else if (app.tempLang == kSpanish) {
        city = tour->city_name_es ? tour->city_name_es.get() : tour->city_name_en.get();
        state = tour->state_name_es, country = tour->country_nom_es;
        badge = "network-esp.png";
    } else {
        city = tour->city_name_en, state = tour->state_name_en, country = tour->country_nom_en;
        badge = "network-en.png";
    }
    std::string place = valueOr(city);
    if (state) place += " (" + *state + ")";
    if (country) place += ", " + *country;
    lblCity->setText(place);
    // Both rows get the badge, but `showRatingState` shows it only for a head tour.
    imgNetwork->setImage(Image::named(badge));
    imgNetworkLand->setImage(Image::named(badge));
}

void CatalogueCell::showDownloadedTourControls() {
    // An absent size label is skipped.
    for (const auto& size : {lblSize, lblSizeLand}) {
        if (size) size->setText(app.text("Size:"));
    }
    // An identifier that is not a whole number gives tag 0, which no update can be asked for.
    int tag = parseInt32(tour->circuit_id.value_or("0")).value_or(0);
    for (const auto& button : {btnUpdate, btnUpdateLand}) {
        button->setTitle(app.text("Update"), ControlState::normal);
        button->setTag(tag);
    }
}

void CatalogueCell::prepareForReuse() {
    TableViewCell::prepareForReuse();
    // Cancels any picture still loading, so a reused cell never shows the previous tour's picture.
    clearThumbnail();
}

void CatalogueCell::clearThumbnail() {
    Environment::current().shared<ImageLoader>().cancelLoad(*thumbnail);
    thumbnail->setImage(std::nullopt);
}

// The picture of the tour shown now, or none while it comes and when it cannot be had.
void CatalogueCell::showThumbnail() {
    auto& env = Environment::current();
    // The old picture is cleared first, so it does not stay on screen while the new one loads.
    clearThumbnail();
    if (!app.isMyTour) {
        if (!tour->circuit_imagepath) return;
        std::string path = *tour->circuit_imagepath;
        // Every "resized" becomes "thumbHD": "a/resized/x.jpg" turns into "a/thumbHD/x.jpg". Both
        // words are 7 characters, so the search resumes just past the replacement.
        for (auto at = path.find("resized"); at != std::string::npos; at = path.find("resized", at + 7)) {
            path.replace(at, 7, "thumbHD");
        }
        env.shared<ImageLoader>().setImage(thumbnail, std::string("https://") + ProductSites::french + "/" + path);
        return;
    }
    std::optional<std::filesystem::path> file;
    // The default picture comes from the bundle. Any other picture comes from the tour's files in
    // the cache directory.
    if (tour->circuit_imagepath == "images/default_image.png") {
        file = env.bundle().pathForResource("default_image", "png");
    } else {
        file = TourFiles(env.cacheDir()).mainImage(valueOr(tour->circuit_id), valueOr(tour->circuit_imagepath));
    }
    // The `error_code` form does not throw. If the file is missing or unreadable, the thumbnail
    // simply stays empty.
    std::error_code error;
    if (file && std::filesystem::is_regular_file(*file, error)) thumbnail->setImage(Image::file(file->string()));
}

void CatalogueCell::showRatingState() {
    // A head tour shows only its badge. Other tours show "not rated" when the total score is "0",
    // and stars otherwise. For a stored tour whose `needUpdate` is "1" and whose tag is not 0, the
    // update button hides both.
    const bool head = isFlagSet(tour->is_circuit_head);
    const bool notRated = !head && tour->rating_total_score == "0";
    const bool rated = !head && !notRated;
    const bool update = app.isMyTour && !head && tour->needUpdate == "1" && btnUpdate->tag() != 0;
    for (const auto& label : {lblNotRated, lblNotRatedLand}) label->setHidden(!notRated || update);
    for (const auto& stars : {ratingView, ratingViewLand}) {
        stars->setHidden(!rated || update);
        // A missing rating shows as 0 stars.
        if (rated) stars->setRating(tour->rating.value_or(0));
    }
    for (const auto& badge : {imgNetwork, imgNetworkLand}) badge->setHidden(!head);
    for (const auto& button : {btnUpdate, btnUpdateLand}) button->setHidden(!update);
}

void CatalogueCell::showDistance() {
    // With no distance, or one that does not parse, the line is hidden and the content goes back
    // to 105 high.
    auto value = tour->distance ? catalogueDistanceValue(*tour->distance, app.distanceUnit) : std::nullopt;
    if (!value) {
        lblDistanceFrom->setHidden(true);
        auto& content = contentView();
        content.setFrame(Rect(0, 0, content.frame().width(), kRowHeightWithoutDistance));
        return;
    }
    lblDistanceFrom->setHidden(false);
    // Example: " 6.21" in miles reads " 6.21 Mi " followed by the translated "FromMe" text.
    lblDistanceFrom->setText(*value + (app.distanceUnit == "km" ? " km " : " Mi ") + app.text("FromMe"));
}

void CatalogueCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    auto& env = Environment::current();
    const Size screen = env.device().screenBounds;
    // Landscape means the screen is wider than it is tall. The portrait row is hidden in
    // landscape, and the landscape row in portrait.
    const bool landscape = screen.height < screen.width;
    viewRatingBottom->setHidden(landscape);
    viewRatingBottomLand->setHidden(screen.width < screen.height);
    // A phone keeps the sizes set in the constructor. A tablet's picture is 110 high and 250 wide
    // in landscape, and 88 by 200 in portrait.
    if (env.device().idiom != DeviceIdiom::pad) return;
    constHeightLeftView->setConstant(landscape ? 110 : 88);
    constHeightImage->setConstant(landscape ? 110 : 88);
    constWidthStackLeft->setConstant(landscape ? 250 : 200);
    constWidthtImage->setConstant(landscape ? 250 : 200);
}

void CatalogueCell::updateTourWithSender(Button& sender) {
    // The delegate is held weakly; once it is gone, a tap does nothing.
    if (auto delegate = cellDelegate.lock()) delegate->confirmTourUpdate(sender);
}

}  // namespace tq
