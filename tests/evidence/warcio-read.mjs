// Reads a WARC file with warcio (from the npm registry) and prints one JSON
// line per record: its type, id, target, digests, HTTP status, the
// SHA-256 (hex) of the payload as warcio reads it and of its content (the
// payload with its Content-Encoding undone by warcio).
// Usage: node warcio-read.mjs WARCIO_DIR FILE
import { createReadStream } from "node:fs";
import { createHash } from "node:crypto";
import { pathToFileURL } from "node:url";
import path from "node:path";

const [warcioDir, file] = process.argv.slice(2);
const { WARCParser } = await import(
  pathToFileURL(path.join(warcioDir, "node_modules/warcio/dist/index.js")).href
);

for await (const record of WARCParser.iterRecords(createReadStream(file))) {
  const payload = await record.readFully(false);
  const content = record.httpHeaders ? await record.readFully(true) : payload;
  console.log(
    JSON.stringify({
      type: record.warcType,
      id: record.warcHeader("WARC-Record-ID"),
      target: record.warcTargetURI ?? null,
      concurrentTo: record.warcHeader("WARC-Concurrent-To") ?? null,
      blockDigest: record.warcHeader("WARC-Block-Digest") ?? null,
      payloadDigest: record.warcPayloadDigest ?? null,
      status: record.httpHeaders ? record.httpHeaders.statusCode : null,
      payloadSha256: createHash("sha256").update(payload).digest("hex"),
      contentSha256: createHash("sha256").update(content).digest("hex"),
    }),
  );
}
