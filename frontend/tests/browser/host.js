// Talks to the test host program (the real command layer behind JSON lines
// on stdin/stdout): one request per line, answers matched by id, event
// lines handed to a listener.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import readline from 'node:readline';

export class TestHost {
  constructor(program, dataDir, onEvent) {
    if (!fs.existsSync(program)) {
      throw new Error(
        `The test host ${program} is missing. Build it with "cmake --build build --target tamolu-test-host" ` +
          '(or set TAMOLU_TEST_HOST to its path).',
      );
    }
    this.nextId = 1;
    this.pending = new Map();
    this.stderr = '';
    this.exited = null;
    this.child = spawn(program, [dataDir], { stdio: ['pipe', 'pipe', 'pipe'] });
    this.child.stderr.on('data', (chunk) => (this.stderr += chunk));
    this.child.on('exit', (code, signal) => {
      this.exited = `the test host ended (code ${code}, signal ${signal}): ${this.stderr.trim()}`;
      for (const { reject } of this.pending.values()) reject(new Error(this.exited));
      this.pending.clear();
    });
    this.child.on('error', (error) => {
      this.exited = `the test host could not start: ${error.message}`;
    });
    readline.createInterface({ input: this.child.stdout }).on('line', (line) => {
      let message;
      try {
        message = JSON.parse(line);
      } catch {
        return;
      }
      if ('event' in message) {
        onEvent(message.event, message.payload);
        return;
      }
      const waiting = this.pending.get(message.id);
      if (!waiting) return;
      this.pending.delete(message.id);
      waiting.resolve(message);
    });
  }

  // Sends one request (without its id) and resolves with the answer line:
  // { ok: VALUE } or { err: TEXT }.
  request(body) {
    if (this.exited) return Promise.reject(new Error(this.exited));
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject });
      this.child.stdin.write(`${JSON.stringify({ id, ...body })}\n`);
    });
  }

  command(cmd, args) {
    return this.request({ cmd, args: args ?? {} });
  }

  // A request that must succeed, for test set-up: resolves with its value.
  async must(body) {
    const answer = await this.request(body);
    if ('err' in answer) throw new Error(`test host: ${answer.err}`);
    return answer.ok;
  }

  async close() {
    if (this.exited) return;
    const ended = new Promise((resolve) => this.child.once('exit', resolve));
    this.child.stdin.end();
    const timer = setTimeout(() => this.child.kill('SIGKILL'), 5000);
    await ended;
    clearTimeout(timer);
  }
}
