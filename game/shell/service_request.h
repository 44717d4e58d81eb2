#pragma once
// A request to the web service: the settings' base URL, sent from the listen address
// when one is set (so two games on one machine are two hosts to the service), and
// traced ("http" with the URL as sent).
#include <cstddef>
#include <string>

#include "platform/http.h"

[[nodiscard]] bool ServiceGet(const std::string& url, std::size_t maxBodyBytes, platform::HttpReply& reply);
