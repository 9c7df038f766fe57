#pragma once

// Pictures for the window: a view's Image (bundle name, file, remote address with its bytes, or
// bytes) decoded once into a texture. A picture that cannot be found or decoded gives nothing,
// and the view shows its placeholder or nothing.

#include <gtk/gtk.h>

#include <deque>
#include <map>
#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace tq {
class Bundle;
}

namespace tq::desktop {

class Images {
public:
    explicit Images(const Bundle& bundle) : bundle_(bundle) {}
    ~Images();
    Images(const Images&) = delete;
    Images& operator=(const Images&) = delete;

    // Borrowed: valid until the cache lets it go (take a reference to keep it).
    GdkTexture* texture(const Image& image);
    // The same picture for a view that may draw it at any size, smooth however small
    // (SmoothPicture.h); borrowed as the texture is.
    GdkPaintable* picture(const Image& image);
    int decodeFailures() const { return failures_; }

private:
    struct Entry {
        GdkTexture* texture = nullptr;
        GdkPaintable* picture = nullptr;  // made from the texture when first asked for
        std::shared_ptr<const std::string> bytes;  // keeps the key's address unique while cached
    };
    GdkTexture* decode(const Image& image);
    Entry& entry(const Image& image);
    const Bundle& bundle_;
    std::map<std::string, Entry> cache_;
    std::deque<std::string> order_;
    int failures_ = 0;
};

}  // namespace tq::desktop
