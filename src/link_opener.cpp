/*
 * Gives the page a click handler that turns a link meant for a new window into an opener call over
 * the bridge.
 */
#include "link_opener.h"

namespace tessaline {

namespace {

// An href is resolved against document.baseURI before its scheme is checked, so a relative link
// becomes a tessaline: address and is left alone.
constexpr std::string_view link_script = R"js(
(() => {
  const schemes = ['http:', 'https:', 'mailto:', 'tel:'];
  window.addEventListener('click', (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const link = event.target instanceof Element ? event.target.closest('a[href]') : null;
    if (!link) return;
    const target = link.target || document.querySelector('base[target]')?.target || '';
    if (target !== '_blank' && !event.ctrlKey && !event.shiftKey) return;
    const url = new URL(link.href, document.baseURI);
    if (!schemes.includes(url.protocol)) return;
    event.preventDefault();
    window.__tessalineHost.invoke('opener|open_url', { url: url.href });
  });
})();
)js";

}  // namespace

Service link_opener_service() { return {link_script, {}}; }

}  // namespace tessaline
