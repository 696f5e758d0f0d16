// The page's query names (settings.js, made from the settings' table): each query the table
// names gives its setting, a setting the page takes none of is refused with a line, and
// anything else is handed on as VGADEMO_NAME for the program's own warning, unless the
// environment would make it a setting by another spelling.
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
// Names that are no setting's: handed on for the program's warning, or refused here where
// the environment would make them a setting after all. The object's own properties only:
// what every object inherits is no setting.
const others = [
  ["sped", { VGADEMO_SPED: "v" }, []],
  ["toString", { VGADEMO_TOSTRING: "v" }, []],
  ["constructor", { VGADEMO_CONSTRUCTOR: "v" }, []],
  ["__proto__", { VGADEMO___PROTO__: "v" }, []],
  ["valueOf", { VGADEMO_VALUEOF: "v" }, []],
  ["hasOwnProperty", { VGADEMO_HASOWNPROPERTY: "v" }, []],
  ["isPrototypeOf", { VGADEMO_ISPROTOTYPEOF: "v" }, []],
  ["build_dir", { VGADEMO_BUILD_DIR: "v" }, []],
  ["", { VGADEMO_: "v" }, []],
  ["SPEED", {}, ["vgademo: the page takes no SPEED; did you mean speed?"]],
  ["Drive_C", {}, ["vgademo: the page takes no Drive_C; did you mean drive_c?"]],
  // Long s is S in capitals.
  ["\u017fpeed", {}, ["vgademo: the page takes no \u017fpeed; did you mean speed?"]],
  ["SHOT_DIR", {}, ["vgademo: the page takes no SHOT_DIR"]],
  ["speed=max", {}, ["vgademo: the page takes no speed=max"]],
  ["sped=", {}, ["vgademo: the page takes no sped="]],
  ["speed\0", {}, ["vgademo: the page takes no speed\0"]],
];
for (const [name, wantEnv, wantRefused] of others) {
  const { env, refused } = page.environment(new URLSearchParams([["program", "dots"], [name, "v"]]));
  assert.deepEqual(env, wantEnv, JSON.stringify(name));
  assert.deepEqual(refused, wantRefused, JSON.stringify(name));
  assert.equal(Object.getPrototypeOf(env), Object.prototype, JSON.stringify(name));
}
const { env } = page.environment(new URLSearchParams("program=dots&sped=2&speed=3"));
assert.deepEqual(env, { VGADEMO_SPED: "2", VGADEMO_SPEED: "3" });
console.log(`${table.length} settings: the page's names are the table's`);
