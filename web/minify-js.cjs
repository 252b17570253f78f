// Shortens the names of every function's own variables and arguments in the
// linked page's index.js (the linker only takes out white space): the same
// program, a seventh smaller over the network. Names seen from outside (the
// page's globals, Module's fields, what the wasm imports) are kept, and so is
// every scope that calls eval. Uses the parser and printer Debian's emscripten
// itself runs (acorn and its terser).
// usage: node web/minify-js.cjs FILE   (rewritten in place)
'use strict';
const fs = require('fs');
// Debian's node-acorn (NODE_PATH=/usr/share/nodejs, as for emcc).
const acorn = require('acorn');
const terser = require('/usr/share/emscripten/third_party/terser/terser.js');

const file = process.argv[2];
if (!file) {
  console.error('usage: node web/minify-js.cjs FILE');
  process.exit(2);
}
const source = fs.readFileSync(file, 'utf8');
let tree;
try {
  tree = terser.AST_Node.from_mozilla_ast(acorn.parse(source, { ecmaVersion: 2021 }));
} catch (e) {
  console.error(`minify-js: ${file} does not parse: ${e.message}`);
  process.exit(1);
}
tree.figure_out_scope({});
// Short names go to the letters the file uses most (it compresses better).
tree.compute_char_frequency({});
tree.mangle_names({});
const out = tree.print_to_string({ beautify: false });
// A second parse checks that what is written is a program.
acorn.parse(out, { ecmaVersion: 2021 });
fs.writeFileSync(file + '.tmp', out);
fs.renameSync(file + '.tmp', file);
