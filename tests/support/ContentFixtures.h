#pragma once

// Contents as the web service describes them, for the tests of the screens that show them.

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "model/PoiContent.h"

namespace tq::test {

// A content as the web service describes it; its metadata is read as the client reads it.
inline PoiContentRef makeContent(const std::string& id, const std::string& type, const std::string& title,
                                 std::optional<std::string> description, const nlohmann::json& metadata = {}) {
    auto content = std::make_shared<PoiContent>();
    content->content_id = id;
    content->type = type;
    content->title = title;
    content->description = std::move(description);
    content->metadata = metadata.is_null() ? std::string("{}") : metadata.dump();
    content->parseMetadata();
    return content;
}

}  // namespace tq::test
