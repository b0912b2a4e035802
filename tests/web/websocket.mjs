// A WebSocket client of the few lines the DevTools protocol needs (RFC 6455:
// text messages, fragments, ping, close), so that the browser tests run on
// any node: Debian 12's node 18 has no WebSocket of its own.
import crypto from 'node:crypto';
import http from 'node:http';

export function connectWebSocket(url) {
  const {hostname, port, pathname, search} = new URL(url);
  const key = crypto.randomBytes(16).toString('base64');
  return new Promise((resolve, reject) => {
    const request = http.request({
      host: hostname, port, path: pathname + search,
      headers: {Connection: 'Upgrade', Upgrade: 'websocket', 'Sec-WebSocket-Key': key,
                'Sec-WebSocket-Version': '13'},
    });
    request.on('error', reject);
    request.on('response', (r) => reject(new Error(`no WebSocket at ${url}: HTTP ${r.statusCode}`)));
    request.on('upgrade', (response, socket, head) => resolve(new Connection(socket, head)));
    request.end();
  });
}

class Connection {
  constructor(socket, head) {
    this.socket = socket;
    this.pending = Buffer.alloc(0);
    this.fragments = [];
    this.onmessage = () => {};
    socket.setNoDelay(true);
    socket.on('data', (data) => this.receive(data));
    if (head.length) this.receive(head);
  }

  send(text) { this.frame(1, Buffer.from(text, 'utf8')); }
  close() { this.socket.destroy(); }

  // Client frames are masked (the standard asks it of every client).
  frame(opcode, payload) {
    const n = payload.length;
    const header = Buffer.alloc(n < 126 ? 2 : n < 65536 ? 4 : 10);
    header[0] = 0x80 | opcode;
    if (n < 126) header[1] = 0x80 | n;
    else if (n < 65536) { header[1] = 0x80 | 126; header.writeUInt16BE(n, 2); }
    else { header[1] = 0x80 | 127; header.writeBigUInt64BE(BigInt(n), 2); }
    const mask = crypto.randomBytes(4);
    const body = Buffer.alloc(n);
    for (let i = 0; i < n; ++i) body[i] = payload[i] ^ mask[i & 3];
    this.socket.write(Buffer.concat([header, mask, body]));
  }

  receive(data) {
    this.pending = Buffer.concat([this.pending, data]);
    for (;;) {
      const p = this.pending;
      if (p.length < 2) return;
      let length = p[1] & 0x7f, at = 2;
      if (length === 126) {
        if (p.length < 4) return;
        length = p.readUInt16BE(2);
        at = 4;
      } else if (length === 127) {
        if (p.length < 10) return;
        length = Number(p.readBigUInt64BE(2));
        at = 10;
      }
      const masked = (p[1] & 0x80) !== 0;
      const mask = masked ? p.subarray(at, at + 4) : null;
      if (masked) at += 4;
      if (p.length < at + length) return;
      const payload = Buffer.from(p.subarray(at, at + length));
      if (mask) for (let i = 0; i < payload.length; ++i) payload[i] ^= mask[i & 3];
      this.pending = p.subarray(at + length);
      const fin = (p[0] & 0x80) !== 0, opcode = p[0] & 0x0f;
      if (opcode === 9) this.frame(10, payload);
      else if (opcode === 8) this.socket.end();
      else if (opcode === 0 || opcode === 1) {
        this.fragments.push(payload);
        if (fin) {
          const text = Buffer.concat(this.fragments).toString('utf8');
          this.fragments = [];
          this.onmessage(text);
        }
      }
    }
  }
}
