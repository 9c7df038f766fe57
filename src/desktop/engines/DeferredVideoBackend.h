#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "desktop/engines/PipelineGate.h"
#include "platform/media/MediaBackend.h"

namespace tq::desktop {

// A video backend that is made only once the gate opens: until then it keeps what it is asked, in
// order, and hands it to the backend `make` gives then. The players made before the window's first
// frame (the home screen's two) so load no video engine before that frame. Without a backend from
// `make` it stays as it is: nothing plays and nothing is drawn. Main loop only.
class DeferredVideoBackend : public VideoBackend {
public:
    using Make = std::function<std::unique_ptr<VideoBackend>()>;
    DeferredVideoBackend(PipelineGate& gate, Make make);
    ~DeferredVideoBackend() override;

    void setListener(MediaBackendListener* listener) override;
    void setItem(std::shared_ptr<VideoPlayerItem> item) override;
    void itemDurationChanged() override;
    void setRate(double rate) override;
    double position() const override;
    void seek(double seconds) override;
    void setVolume(double volume, bool muted) override;
    void setSurface(std::shared_ptr<VideoSurface> surface) override;

private:
    using Call = std::function<void(VideoBackend&)>;
    void ask(Call call);
    void makeBackend();

    std::shared_ptr<DeferredVideoBackend*> self_;  // cleared when this goes, for the gate's call
    Make make_;
    std::unique_ptr<VideoBackend> backend_;
    std::vector<Call> asked_;
    // What position() answers before the backend exists: the item's start, or where it was sought.
    std::shared_ptr<VideoPlayerItem> item_;
    std::optional<double> sought_;
};

}  // namespace tq::desktop
