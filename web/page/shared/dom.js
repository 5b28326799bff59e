// The page's elements by id, for every part.
export const $ = (id) => document.getElementById(id);
