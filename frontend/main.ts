// The page's entry: mounts the writing workspace on the page's `app` element.
