// The page's query names (settings.js, made from the settings' table): each query the table
// names gives its setting, a setting the page takes none of is refused with a line, and
// anything else is handed on as VGADEMO_NAME for the program's own warning.
// node page_query_test.mjs SETTINGS_JS SETTINGS_JSON
import { readFileSync } from "node:fs";
import assert from "node:assert/strict";
import vm from "node:vm";

const [script, tablePath] = process.argv.slice(2);
globalThis.window = {};
vm.runInThisContext(readFileSync(script, "utf8"));
const page = globalThis.window.vgademoSettings;
const table = JSON.parse(readFileSync(tablePath, "utf8")).settings;

for (const s of table) {
  const name = s.query ?? s.variable.slice("VGADEMO_".length).toLowerCase();
  const { env, refused } = page.environment(new URLSearchParams({ program: "dots", [name]: "v" }));
  if (s.query === null) {
    assert.deepEqual(env, {}, name);
    assert.deepEqual(refused, [`vgademo: the page takes no ${name}`], name);
  } else {
    assert.deepEqual(env, { [s.variable]: "v" }, name);
    assert.deepEqual(refused, [], name);
  }
}
const { env } = page.environment(new URLSearchParams("program=dots&sped=2&speed=3"));
assert.deepEqual(env, { VGADEMO_SPED: "2", VGADEMO_SPEED: "3" });
console.log(`${table.length} settings: the page's names are the table's`);
