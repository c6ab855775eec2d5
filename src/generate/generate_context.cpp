// Build-time tool: turns the configuration in config/ and the built page in dist/ into the C++
// source of `generated_context` and the embedded asset table, so that the program reads nothing
// from disk at run time.
//
//   generate_context HOST_CONF GRANT_CONF APP_ID VERSION OUTPUT
#include <brotli/encode.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>
#include <glib/gstdio.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Asset {
  std::string key;
  std::string compressed;
};

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "generate_context: %s\n", message.c_str());
  std::exit(EXIT_FAILURE);
}

void check(GError* error, const char* what) {
  if (error) fail(std::string(what) + ": " + error->message);
}

std::string get_string(GKeyFile* file, const char* group, const char* key) {
  g_autoptr(GError) error = nullptr;
  g_autofree char* value = g_key_file_get_string(file, group, key, &error);
  check(error, key);
  return value;
}

double get_double(GKeyFile* file, const char* group, const char* key) {
  g_autoptr(GError) error = nullptr;
  double value = g_key_file_get_double(file, group, key, &error);
  check(error, key);
  return value;
}

bool get_bool(GKeyFile* file, const char* group, const char* key) {
  g_autoptr(GError) error = nullptr;
  bool value = g_key_file_get_boolean(file, group, key, &error);
  check(error, key);
  return value;
}

std::vector<std::string> get_list(GKeyFile* file, const char* group, const char* key) {
  g_autoptr(GError) error = nullptr;
  g_auto(GStrv) values = g_key_file_get_string_list(file, group, key, nullptr, &error);
  check(error, key);
  return {values, values + g_strv_length(values)};
}

GKeyFile* load(const char* path) {
  GKeyFile* file = g_key_file_new();
  g_autoptr(GError) error = nullptr;
  g_key_file_load_from_file(file, path, G_KEY_FILE_NONE, &error);
  check(error, path);
  return file;
}

// A C++ string literal holding any bytes; octal escapes are always three digits, so a digit
// that follows one is never read as part of it.
std::string quoted(const std::string& bytes) {
  std::string out = "\"";
  size_t column = 0;
  for (unsigned char c : bytes) {
    if (column >= 96) {
      out += "\"\n    \"";
      column = 0;
    }
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\' && c != '?') {
      out += static_cast<char>(c);
      column += 1;
    } else {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\%03o", c);
      out += escape;
      column += 4;
    }
  }
  return out + "\"";
}

// The bytes as an array's initializer: string literals this long are beyond what compilers
// must accept, and clang warns of them.
std::string byte_array(const std::string& bytes) {
  std::string out = "{";
  for (size_t i = 0; i < bytes.size(); ++i) {
    out += i % 24 == 0 ? "\n    " : " ";
    out += std::to_string(static_cast<unsigned char>(bytes[i]));
    out += ',';
  }
  return out + "}";
}

std::string compress(const std::string& bytes) {
  std::string out(BrotliEncoderMaxCompressedSize(bytes.size()), '\0');
  size_t size = out.size();
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                             reinterpret_cast<const uint8_t*>(bytes.data()), &size,
                             reinterpret_cast<uint8_t*>(out.data())))
    fail("brotli compression failed");
  out.resize(size);
  return out;
}

std::string read_file(const std::string& path) {
  g_autofree char* contents = nullptr;
  gsize length = 0;
  g_autoptr(GError) error = nullptr;
  g_file_get_contents(path.c_str(), &contents, &length, &error);
  check(error, path.c_str());
  return {contents, length};
}

// The CSP hash source of a script: 'sha256-' and the base64 SHA-256 of its bytes.
std::string script_hash(const std::string& bytes) {
  g_autoptr(GChecksum) checksum = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(checksum, reinterpret_cast<const guchar*>(bytes.data()), static_cast<gssize>(bytes.size()));
  guint8 digest[32];
  gsize length = sizeof digest;
  g_checksum_get_digest(checksum, digest, &length);
  g_autofree char* encoded = g_base64_encode(digest, length);
  return std::string("'sha256-") + encoded + "'";
}

void collect(const std::string& root, const std::string& relative, std::vector<std::string>& files) {
  const std::string folder = relative.empty() ? root : root + "/" + relative;
  g_autoptr(GError) error = nullptr;
  g_autoptr(GDir) dir = g_dir_open(folder.c_str(), 0, &error);
  check(error, folder.c_str());
  while (const char* name = g_dir_read_name(dir)) {
    const std::string child = relative.empty() ? name : relative + "/" + name;
    if (g_file_test((root + "/" + child).c_str(), G_FILE_TEST_IS_DIR))
      collect(root, child, files);
    else
      files.push_back(child);
  }
}

std::string icon_rgba(const std::string& path) {
  g_autoptr(GError) error = nullptr;
  g_autoptr(GdkPixbuf) pixbuf = gdk_pixbuf_new_from_file(path.c_str(), &error);
  check(error, path.c_str());
  if (gdk_pixbuf_get_width(pixbuf) != 32 || gdk_pixbuf_get_height(pixbuf) != 32 || !gdk_pixbuf_get_has_alpha(pixbuf))
    fail(path + ": the window icon must be 32 x 32 with alpha");
  const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  std::string rgba;
  for (int row = 0; row < 32; ++row) rgba.append(reinterpret_cast<const char*>(pixels) + row * stride, 32 * 4);
  return rgba;
}

// Write the whole text or fail the build: a cut-short file must never pass for the generated source.
void write_output(const char* path, const std::string& text) {
  g_autoptr(GError) error = nullptr;
  // Written in place, a shorter text would leave the end of the earlier output behind it.
  if (g_file_test(path, G_FILE_TEST_IS_REGULAR)) g_remove(path);
  if (g_file_set_contents_full(path, text.data(), static_cast<gssize>(text.size()), G_FILE_SET_CONTENTS_NONE, 0666,
                               &error))
    return;
  // Left behind, a partial file would look up to date to the next build.
  if (g_file_test(path, G_FILE_TEST_IS_REGULAR)) g_remove(path);
  fail(error->message);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) fail("usage: generate_context HOST_CONF GRANT_CONF APP_ID VERSION OUTPUT");
  g_autoptr(GKeyFile) host = load(argv[1]);
  g_autoptr(GKeyFile) grant = load(argv[2]);
  const std::string app_id = argv[3];
  g_autofree char* config_dir = g_path_get_dirname(argv[1]);

  const std::string version = argv[4];
  unsigned major = 0, minor = 0, patch = 0;
  char rest = 0;
  if (std::sscanf(version.c_str(), "%u.%u.%u%c", &major, &minor, &patch, &rest) != 3)
    fail("version must be major.minor.patch: " + version);

  g_autofree char* page_folder_raw =
      g_build_filename(config_dir, get_string(host, "product", "page-folder").c_str(), nullptr);
  g_autofree char* page_folder = g_canonicalize_filename(page_folder_raw, nullptr);
  std::vector<std::string> files;
  collect(page_folder, "", files);
  std::sort(files.begin(), files.end());
  if (std::find(files.begin(), files.end(), "index.html") == files.end())
    fail(std::string(page_folder) + " holds no index.html: run `npm run build` first");

  std::vector<Asset> assets;
  std::vector<std::string> hashes;
  for (const auto& file : files) {
    const std::string bytes = read_file(std::string(page_folder) + "/" + file);
    assets.push_back({"/" + file, compress(bytes)});
    if (g_str_has_suffix(file.c_str(), ".js")) hashes.push_back(script_hash(bytes));
  }

  g_autofree char* icon_path = g_build_filename(config_dir, get_string(host, "product", "icon").c_str(), nullptr);
  const std::string icon = icon_rgba(icon_path);

  std::ostringstream out;
  out << "// Generated by generate_context from config/ and the built page. Do not edit.\n"
         "#include \"config.h\"\n\n"
         "namespace tessaline {\nnamespace {\n\n";
  for (size_t i = 0; i < assets.size(); ++i)
    out << "constexpr std::uint8_t asset_" << i << "[] = " << byte_array(assets[i].compressed) << ";\n";
  out << "\nconstexpr AssetEntry entries[] = {\n";
  for (size_t i = 0; i < assets.size(); ++i) out << "    {" << quoted(assets[i].key) << ", asset_" << i << "},\n";
  out << "};\n\nconstexpr std::string_view global_hashes[] = {\n";
  for (const auto& hash : hashes) out << "    " << quoted(hash) << ",\n";
  out << "};\n\nconstexpr PageHashes page_hashes[] = {{\"/index.html\", {}}};\n\n"
      << "constexpr std::uint8_t icon_rgba[] = " << byte_array(icon) << ";\n\n"
      << "}  // namespace\n\n"
      << "AssetDescriptor embedded_assets() { return {entries, global_hashes, page_hashes}; }\n\n"
      << "Context generated_context(const AssetDescriptor& descriptor) {\n"
      << "  Context context;\n"
      << "  context.config.product_name = " << quoted(get_string(host, "product", "name")) << ";\n"
      << "  context.config.version = " << quoted(version) << ";\n"
      << "  context.config.identifier = " << quoted(app_id) << ";\n"
      << "  context.config.security.csp = " << quoted(get_string(host, "security", "csp")) << ";\n"
      << "  context.config.windows.push_back(WindowConfig{\n"
      << "      .label = " << quoted(get_string(host, "window", "label")) << ",\n"
      << "      .url = " << quoted(get_string(host, "window", "url")) << ",\n"
      << "      .title = " << quoted(get_string(host, "window", "title")) << ",\n"
      << "      .width = " << get_double(host, "window", "width") << ",\n"
      << "      .height = " << get_double(host, "window", "height") << ",\n"
      << "      .min_width = " << get_double(host, "window", "minWidth") << ",\n"
      << "      .min_height = " << get_double(host, "window", "minHeight") << ",\n"
      << "      .center = " << (get_bool(host, "window", "center") ? "true" : "false") << "});\n"
      << "  context.product = ProductInfo{\n"
      << "      .name = " << quoted(get_string(host, "product", "name")) << ",\n"
      << "      .version = {" << major << ", " << minor << ", " << patch << "},\n"
      << "      .authors = " << quoted(get_string(host, "product", "authors")) << ",\n"
      << "      .description = " << quoted(get_string(host, "product", "description")) << ",\n"
      << "      .package_name = " << quoted(get_string(host, "product", "package-name")) << "};\n"
      << "  context.icon = WindowIcon{32, 32, icon_rgba};\n";

  const std::string windows_pattern = get_string(grant, "grant", "windows");
  const bool local_only = get_bool(grant, "grant", "local-page-only");
  gsize services = 0;
  g_auto(GStrv) service_names = g_key_file_get_keys(grant, "operations", &services, nullptr);
  for (gsize i = 0; i < services; ++i) {
    for (const auto& command : get_list(grant, "operations", service_names[i]))
      out << "  context.grant.allowed[" << quoted(std::string(service_names[i]) + "|" + command) << "].push_back({"
          << quoted(windows_pattern) << ", " << (local_only ? "true" : "false") << "});\n";
  }
  for (const auto& pattern : get_list(grant, "file-scope", "allow"))
    out << "  context.grant.file_scope.push_back(" << quoted(pattern) << ");\n";
  out << "  context.assets = std::make_unique<AssetTable>(descriptor);\n"
      << "  return context;\n}\n\n}  // namespace tessaline\n";

  write_output(argv[5], out.str());
  return EXIT_SUCCESS;
}
