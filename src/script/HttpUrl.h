#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace cvn {

// An absolute URL taken apart as the HTTP client needs it.
struct THttpUrl {
    std::string scheme = "http"; // lower case
    std::string user;            // basic credentials from "user:password@host"
    std::string password;
    std::string host;
    uint16_t port = 80;
    std::string path = "/"; // with its query; never empty
};

// Parses "scheme://user:password@host:port/path?query". Without a scheme, or for a
// text starting with "/" or with "http:" not followed by "//", the scheme is "http".
// False when no host name remains or the port is not a number from 1 to 65535.
bool ParseHttpUrl(std::string_view text, THttpUrl& url);

// The URL a "location" header leads to from the current one: a path starting with
// "/" stays on the same host, port and scheme; anything else is parsed as a new URL
// (port 80 unless given). False when the location cannot be used.
bool ResolveHttpLocation(const THttpUrl& current, std::string_view location, THttpUrl& next);

// The last path segment without the query; "document.htm" for an empty path or "/".
std::string HttpDocumentName(std::string_view path);

// Every space replaced by "%20", as the internet commands send their URLs.
std::string EscapeUrlSpaces(std::string_view url);

std::string Base64(std::string_view bytes);

} // namespace cvn
