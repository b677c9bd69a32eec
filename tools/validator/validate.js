// Validates glTF files with the Khronos validator installed beside this script:
//   node validate.js FILE...
// prints "FILE: E errors, W warnings" for each, then one line per error and warning. Exit
// status 0 when every file was read, whatever they hold.
"use strict";
const fs = require("fs");
const path = require("path");
const validator = require(path.join(__dirname, "node_modules", "gltf-validator"));

async function validate(file) {
    const dir = path.dirname(file);
    const report = await validator.validateBytes(new Uint8Array(fs.readFileSync(file)), {
        uri: path.basename(file),
        maxIssues: 0,
        externalResourceFunction: (uri) =>
            fs.promises.readFile(path.join(dir, decodeURIComponent(uri))).then(
                (b) => new Uint8Array(b)),
    });
    const issues = report.issues;
    console.log(`${file}: ${issues.numErrors} errors, ${issues.numWarnings} warnings`);
    for (const m of issues.messages)
        if (m.severity <= 1) console.log(`  ${m.code} ${m.message} ${m.pointer || ""}`);
}

(async () => {
    for (const file of process.argv.slice(2)) await validate(file);
})().catch((e) => {
    console.error(`validate.js: ${e}`);
    process.exit(1);
});
