/*
 * Answers requests on the page's own scheme out of the embedded asset table. A request's address
 * is reduced to a path, the path is tried against the table under several names, and the body
 * found goes back with its content type and headers. The name that matched, not the one asked for,
 * decides whether the response carries the security policy. A 404 goes out when even the page
 * document cannot be had.
 */
#include "page_server.h"

#include <libsoup/soup.h>

#include <algorithm>
#include <sstream>

namespace tessaline {

bool is_page_address(std::string_view uri) {
  if (!uri.starts_with(page_origin)) return false;
  const auto rest = uri.substr(page_origin.size());
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

std::string request_path(std::string_view uri) {
  uri = uri.substr(0, uri.find_first_of("?#"));
  std::string path = is_page_address(uri) ? std::string(uri.substr(page_origin.size())) : std::string();
  if (path.ends_with('/')) path.pop_back();
  // Decoding yields null on a malformed escape or an escaped NUL; the path then stays as it was
  // written.
  if (g_autofree char* decoded = g_uri_unescape_string(path.c_str(), nullptr)) path = decoded;
  if (path.empty()) return "index.html";
  return path.starts_with('/') ? path.substr(1) : path;
}

std::optional<ServedAsset> find_asset(const AssetTable& assets, std::string_view path) {
  std::string key = "/";
  key.append(path);
  // For "docs" these are "/docs", "/docs.html", "/docs/index.html" and "/index.html", in that
  // order, so a missing name gets the page document.
  const std::string candidates[] = {key, std::string(key).append(".html"), std::string(key).append("/index.html"),
                                    "/index.html"};
  for (const auto& candidate : candidates) {
    if (auto body = assets.get(candidate)) return ServedAsset{candidate, std::move(*body)};
  }
  return std::nullopt;
}

namespace {

bool starts_with_bytes(std::span<const std::uint8_t> body, std::string_view magic) {
  return body.size() >= magic.size() && std::equal(magic.begin(), magic.end(), body.begin());
}

bool looks_like_html(std::span<const std::uint8_t> body) {
  auto start = std::ranges::find_if(body, [](std::uint8_t c) { return !g_ascii_isspace(c); });
  // Fourteen is the length of "<!doctype html"; a shorter or empty body gives a shorter head,
  // which just fails to match.
  const std::string head(start, start + std::min<std::ptrdiff_t>(body.end() - start, 14));
  return g_ascii_strncasecmp(head.c_str(), "<!doctype html", 14) == 0 ||
         g_ascii_strncasecmp(head.c_str(), "<html", 5) == 0;
}

}  // namespace

std::string_view content_type(std::string_view path, std::span<const std::uint8_t> body) {
  // The body is looked at first because the path may name something else: a page document sent in
  // answer to "gone.js" must still be text/html.
  if (looks_like_html(body)) return "text/html";
  if (starts_with_bytes(body, "wOFF") || starts_with_bytes(body, "wOF2")) return "application/font-woff";
  const auto dot = path.rfind('.');
  const auto extension = dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
  if (extension == "js" || extension == "mjs") return "text/javascript";
  if (extension == "css") return "text/css";
  if (extension == "html") return "text/html";
  if (extension == "woff" || extension == "woff2") return "application/font-woff";
  return "application/octet-stream";
}

// Splits the policy at ';' and rejoins it with single spaces, dropping empty directives:
// "default-src 'self';; script-src 'self'" with one hash gives "default-src 'self'; script-src
// 'self' " and then the hash. Without a script-src directive no hash is added.
std::string page_policy(std::string_view configured, std::span<const std::string> script_hashes) {
  std::vector<std::string> directives;
  std::istringstream parts{std::string(configured)};
  for (std::string part; std::getline(parts, part, ';');) {
    std::istringstream words(part);
    std::vector<std::string> tokens;
    for (std::string word; words >> word;) tokens.push_back(word);
    if (tokens.empty()) continue;
    if (tokens.front() == "script-src") {
      for (const auto& hash : script_hashes)
        if (std::ranges::find(tokens, hash) == tokens.end()) tokens.push_back(hash);
    }
    std::string directive = tokens.front();
    for (std::size_t i = 1; i < tokens.size(); ++i) directive.append(" ").append(tokens[i]);
    directives.push_back(std::move(directive));
  }
  std::string policy;
  for (const auto& directive : directives) {
    if (!policy.empty()) policy.append("; ");
    policy.append(directive);
  }
  return policy;
}

namespace {

void finish_not_found(WebKitURISchemeRequest* request, const std::string& path) {
  const std::string text = "asset not found: " + path;
  // The stream gets its own copy, freed with g_free, because it can be read after this function's
  // text is gone.
  g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_data(g_strdup(text.c_str()), -1, g_free);
  g_autoptr(WebKitURISchemeResponse) response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(text.size()));
  webkit_uri_scheme_response_set_status(response, 404, "Not Found");
  webkit_uri_scheme_response_set_content_type(response, "text/plain");
  webkit_uri_scheme_request_finish_with_response(request, response);
}

}  // namespace

void on_uri_scheme_request(WebKitURISchemeRequest* request, gpointer page_server) {
  const auto& server = *static_cast<const PageServer*>(page_server);
  const std::string path = request_path(webkit_uri_scheme_request_get_uri(request));
  auto served = find_asset(server.assets, path);
  if (!served) return finish_not_found(request, path);

  const std::string type(content_type(path, served->body));
  // The size is taken before the move below empties the served body.
  const auto size = static_cast<gint64>(served->body.size());
  // The vector moves to the heap so that its bytes outlive this call; the GBytes deletes it when
  // the last reference, the stream's included, is dropped.
  auto* body = new std::vector<std::uint8_t>(std::move(served->body));
  g_autoptr(GBytes) bytes = g_bytes_new_with_free_func(
      body->data(), body->size(), [](gpointer owned) { delete static_cast<std::vector<std::uint8_t>*>(owned); }, body);
  g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_bytes(bytes);

  // Setting the headers replaces all of them, the content type included.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_replace(headers, "Content-Type", type.c_str());
  soup_message_headers_replace(headers, "Access-Control-Allow-Origin", std::string(page_origin).c_str());
  // Testing the matched key gives the policy to a page document sent for a path such as "settings"
  // too.
  if (served->key.ends_with(".html"))
    soup_message_headers_replace(headers, "Content-Security-Policy",
                                 page_policy(server.csp, server.assets.script_hashes(served->key)).c_str());

  g_autoptr(WebKitURISchemeResponse) response = webkit_uri_scheme_response_new(stream, size);
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  webkit_uri_scheme_response_set_content_type(response, type.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response);
}

}  // namespace tessaline
