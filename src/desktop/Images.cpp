/*
 * Turns view Images into GDK textures and keeps them in a cache keyed by source, name and, for
 * byte images, the address of the bytes. Lookups go through entry, which first waits for a
 * background prefetch batch when it holds the key, then decodes from bytes or a file and stores
 * the result, null included, so a failed picture is not decoded again. The cache holds at most 256
 * entries and drops the earliest stored one first, whatever was used since. Only one prefetch
 * batch exists at a time; a new prefetch, a lookup of one of its keys or the destructor waits for
 * it and moves its textures into the cache.
 */
#include "desktop/Images.h"

#include <algorithm>
#include <filesystem>
#include <functional>

#include "desktop/SmoothPicture.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/Button.h"

namespace tq::desktop {

namespace {

constexpr std::size_t kCachedPictures = 256;

// For example a bundle image named icon gives the source's number, a colon and icon; two byte
// images with the same name but different buffers get different keys.
std::string keyOf(const Image& image) {
    std::string key = std::to_string(int(image.source)) + ":" + image.name;
    if (image.bytes) key += ":" + std::to_string(reinterpret_cast<std::uintptr_t>(image.bytes.get()));
    return key;
}

// GLib copies the bytes, so the texture does not depend on the string; a decode error gives null.
GdkTexture* fromBytes(const std::string& bytes) {
    GBytes* data = g_bytes_new(bytes.data(), bytes.size());
    GError* error = nullptr;
    GdkTexture* texture = gdk_texture_new_from_bytes(data, &error);
    g_bytes_unref(data);
    if (error) g_error_free(error);
    return texture;
}

GdkTexture* fromFile(const std::filesystem::path& path) {
    GError* error = nullptr;
    GdkTexture* texture = gdk_texture_new_from_filename(path.c_str(), &error);
    if (error) g_error_free(error);
    return texture;
}

void release(GdkTexture* texture, GdkPaintable* picture) {
    if (picture) g_object_unref(picture);
    if (texture) g_object_unref(texture);
}

}  // namespace

// Getting the future's value waits for a running decode thread before its textures are released.
Images::~Images() {
    if (prefetch_) {
        for (GdkTexture* texture : prefetch_->textures.get()) release(texture, nullptr);
    }
    for (auto& [key, entry] : cache_) release(entry.texture, entry.picture);
}

std::optional<std::filesystem::path> Images::fileOf(const Image& image) const {
    switch (image.source) {
        case Image::Source::bundle: return bundle_.pathForImage(image.name);
        case Image::Source::file:
            // An empty name has no file, so nothing is tried.
            if (image.name.empty()) return std::nullopt;
            return std::filesystem::path(image.name);
        case Image::Source::remote:
        case Image::Source::data: return std::nullopt;  // nothing arrived (yet)
    }
    return std::nullopt;
}

GdkTexture* Images::decode(const Image& image) {
    // Empty bytes fall through to the file lookup.
    if (image.bytes && !image.bytes->empty()) return fromBytes(*image.bytes);
    auto path = fileOf(image);
    return path ? fromFile(*path) : nullptr;
}

void Images::prefetch(const std::vector<Image>& images) {
    // Only one batch is kept, so an earlier one is waited for and cached before a new one starts.
    if (prefetch_) takePrefetched();
    Prefetch batch;
    std::vector<std::filesystem::path> files;
    for (const auto& image : images) {
        // Images with bytes are decoded on demand, since their key depends on the buffer.
        if (image.bytes) continue;
        auto key = keyOf(image);
        auto path = fileOf(image);
        // Skipped: no file to read, already cached, or already in this batch.
        if (!path || cache_.count(key) || std::find(batch.keys.begin(), batch.keys.end(), key) != batch.keys.end()) {
            continue;
        }
        batch.keys.push_back(std::move(key));
        files.push_back(std::move(*path));
    }
    // With nothing to read, no thread starts and no batch is pending.
    if (files.empty()) return;
    // GTK decodes textures on any thread (its icon theme does so on its own).
    batch.textures = std::async(std::launch::async, [files = std::move(files)] {
        std::vector<GdkTexture*> textures;
        for (const auto& file : files) textures.push_back(fromFile(file));
        return textures;
    });
    prefetch_ = std::move(batch);
}

void Images::takePrefetched() {
    // The slot is emptied before waiting, so the batch cannot be taken twice.
    auto batch = std::move(*prefetch_);
    prefetch_.reset();
    auto textures = batch.textures.get();
    for (std::size_t i = 0; i < batch.keys.size(); ++i) {
        // A key that got into the cache in the meantime keeps its entry; the duplicate texture is
        // released.
        if (cache_.count(batch.keys[i])) {
            release(textures[i], nullptr);
            continue;
        }
        // A file that would not decode is stored as null and counted, so it is not read again.
        if (!textures[i]) ++failures_;
        store(batch.keys[i], textures[i], nullptr);
    }
}

Images::Entry& Images::entry(const Image& image) {
    auto key = keyOf(image);
    // Waiting happens only when this key is in the pending batch; other lookups do not block on
    // it.
    if (prefetch_ && !image.bytes &&
        std::find(prefetch_->keys.begin(), prefetch_->keys.end(), key) != prefetch_->keys.end()) {
        takePrefetched();
    }
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    GdkTexture* texture = decode(image);
    // A remote image without bytes has simply not arrived, so its empty result is not counted as a
    // failure.
    if (!texture && (image.bytes || image.source != Image::Source::remote)) ++failures_;
    return store(key, texture, image.bytes);
}

Images::Entry& Images::store(const std::string& key, GdkTexture* texture, std::shared_ptr<const std::string> bytes) {
    // At 256 entries the oldest stored key is evicted before the new one is added; order_ follows
    // insertion, not use.
    if (cache_.size() >= kCachedPictures && !order_.empty()) {
        auto old = cache_.find(order_.front());
        if (old != cache_.end()) {
            release(old->second.texture, old->second.picture);
            cache_.erase(old);
        }
        order_.pop_front();
    }
    order_.push_back(key);
    return cache_[key] = Entry{texture, nullptr, std::move(bytes)};
}

std::vector<Image> picturesShownIn(const View& root) {
    std::vector<Image> pictures;
    // A hidden view's whole subtree is left out, as the return comes before its children are
    // visited.
    std::function<void(const View&)> visit = [&](const View& view) {
        if (view.isHidden()) return;
        if (auto* imageView = dynamic_cast<const ImageView*>(&view); imageView && imageView->image()) {
            pictures.push_back(*imageView->image());
        }
        if (auto* button = dynamic_cast<const Button*>(&view)) {
            for (const auto& image : {button->currentImage(), button->currentBackgroundImage()}) {
                if (image) pictures.push_back(*image);
            }
        }
        for (const auto& child : view.subviews()) visit(*child);
    };
    visit(root);
    return pictures;
}

GdkTexture* Images::texture(const Image& image) { return entry(image).texture; }

GdkPaintable* Images::picture(const Image& image) {
    Entry& found = entry(image);
    // The smooth wrapper is made on first request and kept in the entry; with no texture there is
    // no picture.
    if (!found.picture && found.texture) found.picture = smoothPictureNew(found.texture);
    return found.picture;
}

}  // namespace tq::desktop
