// A small static file server for the web page, on the loopback address only.
//   node frontends/web/serve.mjs [--root DIR] [--port N]     (port 0: any free port)
// Serves files below the root (never outside it), with the types a browser needs for the module,
// compressed with Brotli where the browser takes it (every current browser does), else gzip.
import { createServer } from 'node:http';
import { promises as fs } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { brotliCompress, constants as zlib, gzip } from 'node:zlib';
import { promisify } from 'node:util';

const gzipAsync = promisify(gzip);
const brotliAsync = promisify(brotliCompress);
const HOST = '127.0.0.1';
const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.json': 'application/json; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.wav': 'audio/wav',
  '.ttf': 'font/ttf',
  '.woff2': 'font/woff2',
  '.mp3': 'audio/mpeg',
  '.webmanifest': 'application/manifest+json',
  '.txt': 'text/plain; charset=utf-8',
};

// Resolves a request path to a file below root, or null for anything that would leave it.
export function resolveBelow(root, urlPath) {
  let decoded;
  try {
    decoded = decodeURIComponent(urlPath.split('?')[0].split('#')[0]);
  } catch (e) {
    return null;
  }
  if (decoded.includes('\0')) return null;
  if (decoded.endsWith('/')) decoded += 'index.html';
  const file = path.resolve(root, '.' + path.posix.normalize('/' + decoded));
  const base = path.resolve(root);
  return file === base || file.startsWith(base + path.sep) ? file : null;
}

// Pictures in PNG, fonts in WOFF2 and MP3 sounds are compressed already.
const compressible = (type) => !/^(image\/png|font\/woff2|audio\/mpeg)/.test(type);

// A file's compressed forms, made once per version of the file. The files at the top of the
// root (the page, its module and content package, all a first visit waits for) take Brotli's
// smallest and slowest setting, a fifth smaller than gzip; the others a quick one.
async function compressed(cache, root, file, stat, body) {
  let c = cache.get(file);
  if (!c || c.mtimeMs !== stat.mtimeMs) {
    const quality = path.dirname(file) === path.resolve(root) ? 11 : 5;
    const [gz, br] = await Promise.all([
      gzipAsync(body, { level: 6 }),
      brotliAsync(body, { params: { [zlib.BROTLI_PARAM_QUALITY]: quality, [zlib.BROTLI_PARAM_SIZE_HINT]: body.length } }),
    ]);
    c = { mtimeMs: stat.mtimeMs, gz, br };
    cache.set(file, c);
  }
  return c;
}

// Compresses every file below dir before the first visitor asks for it.
async function warm(cache, root, dir = root) {
  const work = [];
  for (const entry of await fs.readdir(dir, { withFileTypes: true })) {
    const file = path.join(dir, entry.name);
    if (entry.isDirectory()) work.push(warm(cache, root, file));
    else if (entry.isFile() && compressible(TYPES[path.extname(file).toLowerCase()] || '')) {
      work.push((async () => compressed(cache, root, file, await fs.stat(file), await fs.readFile(file)))());
    }
  }
  await Promise.all(work);
}

export async function startServer({ root, port = 8080 } = {}) {
  const cache = new Map();  // file -> { mtimeMs, gz, br }
  await warm(cache, path.resolve(root)).catch(() => {});
  const server = createServer(async (req, res) => {
    const send = (status, body, headers = {}) => {
      res.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8', ...headers });
      res.end(req.method === 'HEAD' ? undefined : body);
    };
    if (req.method !== 'GET' && req.method !== 'HEAD') return send(405, 'method not allowed\n', { Allow: 'GET, HEAD' });
    const file = resolveBelow(root, req.url || '/');
    if (!file) return send(404, 'not found\n');
    let stat;
    try {
      stat = await fs.stat(file);
    } catch (e) {
      return send(404, 'not found\n');
    }
    if (!stat.isFile()) return send(404, 'not found\n');
    const type = TYPES[path.extname(file).toLowerCase()] || 'application/octet-stream';
    const headers = {
      'Content-Type': type,
      'Cache-Control': 'no-cache',
      'X-Content-Type-Options': 'nosniff',
      'Last-Modified': stat.mtime.toUTCString(),
      Vary: 'Accept-Encoding',
    };
    if (req.headers['if-modified-since'] && new Date(req.headers['if-modified-since']) >= new Date(stat.mtime.toUTCString())) {
      res.writeHead(304, headers);
      return res.end();
    }
    try {
      let body = await fs.readFile(file);
      const accepted = req.headers['accept-encoding'] || '';
      const encoding = !compressible(type) ? '' : /\bbr\b/.test(accepted) ? 'br' : /\bgzip\b/.test(accepted) ? 'gzip' : '';
      if (encoding) {
        const c = await compressed(cache, root, file, stat, body);
        body = encoding === 'br' ? c.br : c.gz;
        headers['Content-Encoding'] = encoding;
      }
      headers['Content-Length'] = body.length;
      res.writeHead(200, headers);
      res.end(req.method === 'HEAD' ? undefined : body);
    } catch (e) {
      send(500, 'cannot read the file\n');
    }
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, HOST, () => {
      const { port: actual } = server.address();
      resolve({ server, url: `http://${HOST}:${actual}/` });
    });
  });
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  const opt = (name, def) => {
    const i = args.indexOf(name);
    return i >= 0 && i + 1 < args.length ? args[i + 1] : def;
  };
  const here = path.dirname(fileURLToPath(import.meta.url));
  const root = path.resolve(opt('--root', path.join(here, '../../build-web/site')));
  const port = Number(opt('--port', process.env.LUMICEL_WEB_PORT || 8080));
  if (!Number.isInteger(port) || port < 0 || port > 65535) {
    console.error(`serve: not a port: ${port}`);
    process.exit(2);
  }
  try {
    await fs.access(path.join(root, 'index.html'));
  } catch (e) {
    console.error(`serve: no page in ${root} (build it with ./scripts/web.sh build)`);
    process.exit(1);
  }
  startServer({ root, port }).then(({ url }) => {
    console.log(`루미셀: ${url}  (${root}; Ctrl+C stops)`);
  }, (e) => {
    console.error(`serve: cannot listen on ${HOST}:${port}: ${e.message}`);
    process.exit(1);
  });
}
