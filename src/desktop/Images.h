#pragma once

// Pictures for the window: a view's Image (bundle name, file, remote address with its bytes, or
// bytes) decoded once into a texture. A picture that cannot be found or decoded gives nothing,
// and the view shows its placeholder or nothing.

#include <gtk/gtk.h>

#include <deque>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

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

    // Starts decoding these pictures' files on a thread of its own, so that the window can do
    // other work meanwhile (GTK reads its theme); asking for one of them waits for the batch.
    void prefetch(const std::vector<Image>& images);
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
    struct Prefetch {
        std::vector<std::string> keys;
        std::future<std::vector<GdkTexture*>> textures;  // in the order of the keys
    };
    std::optional<std::filesystem::path> fileOf(const Image& image) const;
    GdkTexture* decode(const Image& image);
    Entry& entry(const Image& image);
    Entry& store(const std::string& key, GdkTexture* texture, std::shared_ptr<const std::string> bytes);
    void takePrefetched();
    const Bundle& bundle_;
    std::optional<Prefetch> prefetch_;
    std::map<std::string, Entry> cache_;
    std::deque<std::string> order_;
    int failures_ = 0;
};

// The pictures a tree shows now: those of its image views and buttons, hidden ones left out.
std::vector<Image> picturesShownIn(const View& root);

}  // namespace tq::desktop
