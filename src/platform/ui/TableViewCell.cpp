#include "platform/ui/TableViewCell.h"

#include <algorithm>

namespace tq {

TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : View(Rect(0, 0, 320, 44)),
      reuseIdentifier_(std::move(reuseIdentifier)),
      style_(style),
      contentView_(std::make_shared<View>(Rect(0, 0, 320, 44))),
      textLabel_(std::make_shared<Label>()),
      detailTextLabel_(std::make_shared<Label>()),
      imageView_(std::make_shared<ImageView>()) {
    // Attaching needs no shared ownership of the cell, so it can happen here.
    addSubview(contentView_);
    contentView_->addSubview(imageView_);
    contentView_->addSubview(textLabel_);
    contentView_->addSubview(detailTextLabel_);
    // The content view fills the cell; its standard views sit at frames of their own, as do the
    // outlets a subclass adds.
    setArrangement(Arrangement::overlay());
    contentView_->setArrangement(Arrangement::fixed());
    contentLeading_ = LayoutConstraint::offset(contentView_, LayoutAttribute::leading, LayoutAnchor::containerEdge, 0,
                                               "contentViewLeading");
    addConstraint(contentLeading_);
    placeStandardViews();
}

void TableViewCell::setFrame(Rect frame) {
    View::setFrame(frame);
    placeContentView();
}

void TableViewCell::setEditing(bool editing) {
    const bool moved = editing != editing_;
    editing_ = editing;
    changed("editing");
    if (moved) placeContentView();
}

void TableViewCell::placeContentView() {
    const double indent = editing_ ? editingIndent : 0;
    contentLeading_->setConstant(indent);
    const Rect inner(indent, 0, std::max(0.0, frame().width() - indent), frame().height());
    contentView_->setFrame(inner);
    placeStandardViews();
    contentViewDidResize(inner.size);
}

// The picture 15 points in, the texts after it to 15 points from the far edge: a subtitle under
// the title, or a detail at the end of the title's line.
void TableViewCell::placeStandardViews() {
    const double width = contentView_->frame().width();
    const double height = contentView_->frame().height();
    imageView_->setFrame(Rect(15, std::max(0.0, (height - 36) / 2), 36, 36));
    const double textWidth = std::max(0.0, width - 59 - 15);
    if (style_ == TableViewCellStyle::subtitle) {
        textLabel_->setFrame(Rect(59, 4, textWidth, 20));
        detailTextLabel_->setFrame(Rect(59, 24, textWidth, 16));
    } else {
        const double detailWidth = std::min(96.0, textWidth / 3);
        // Only the styles that show a detail beside the title keep room for it; the default style
        // never shows its detail label, which keeps its place unseen under the title's end.
        const double titleWidth = style_ == TableViewCellStyle::defaultStyle ? textWidth : textWidth - detailWidth;
        textLabel_->setFrame(Rect(59, 0, titleWidth, height));
        detailTextLabel_->setFrame(Rect(59 + textWidth - detailWidth, 0, detailWidth, height));
    }
}

}  // namespace tq
