// Drives `vorn mcp-server` with the official MCP TypeScript SDK client against the stand-in gateway.
// The SDK checks every message it receives against the protocol's schemas: a message it rejects
// fails the call that waited for it, or reaches onerror, and either fails the test.
//
// Environment: VORN_MCP_VORN (the program), VORN_MCP_GATEWAY (the gateway's base URL, whose
// credential is stored in VORN_CONFIG_DIR), VORN_MCP_NODE_MODULES (where install.sh put the SDK).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';
import { test, after } from 'node:test';

const require = createRequire(path.join(process.env.VORN_MCP_NODE_MODULES, 'package.json'));
const { Client } = require('@modelcontextprotocol/sdk/client/index.js');
const { StdioClientTransport } = require('@modelcontextprotocol/sdk/client/stdio.js');

const vorn = process.env.VORN_MCP_VORN;
const gateway = process.env.VORN_MCP_GATEWAY;
const servers = [];

// A connected client of `vorn <args...> mcp-server <serverArgs...>`; what the server writes on
// standard error is kept for failure messages.
async function connect(serverArgs = [], env = {}) {
  const transport = new StdioClientTransport({
    command: vorn,
    args: ['mcp-server', ...serverArgs],
    env: { ...process.env, ...env },
    stderr: 'pipe',
  });
  const client = new Client({ name: 'vorn-e2e', version: '1.0.0' });
  const server = { client, errors: [], stderr: '' };
  client.onerror = (error) => server.errors.push(error);
  transport.stderr.on('data', (chunk) => (server.stderr += chunk));
  await client.connect(transport);
  servers.push(server);
  return server;
}

after(async () => {
  for (const server of servers) {
    await server.client.close();
    assert.deepEqual(server.errors, [], `the client rejected a message; server stderr:\n${server.stderr}`);
  }
});

async function control(method, what) {
  const reply = await fetch(`${gateway}/__control/${what}`, { method });
  assert.equal(reply.status, 200, `control ${method} ${what}`);
  return reply.json();
}
const logged = async () => (await control('GET', 'requests')).requests;

// One call with a fresh request log; returns the result and what the gateway received.
async function call(server, name, args) {
  await control('DELETE', 'requests');
  const result = await server.client.callTool({ name, arguments: args });
  return { result, requests: await logged() };
}

const text = (result) => result.content.map((c) => c.text).join('');

test('initialize agrees on a protocol version and names the server', async () => {
  const { client } = await connect();
  assert.equal(client.getServerVersion().name, 'vorn');
  assert.ok(client.getServerCapabilities().tools);
  await client.ping();
});

test('tools/list: one tool per operation, and the filtered counts', async () => {
  const cases = [
    { args: [], count: 65 },
    { args: ['--group', 'keys', '--group', 'policies'], count: 14 },
    { args: ['--read-only'], count: 26 },
  ];
  for (const { args, count } of cases) {
    const { client } = await connect(args);
    const { tools } = await client.listTools();
    assert.equal(tools.length, count, args.join(' '));
    if (args.includes('--read-only')) assert.ok(tools.every((t) => t.annotations.readOnlyHint), 'read-only');
  }
});

test('calls', async (t) => {
  const server = await connect();

  await t.test('a GET returns the answer as text and structured content', async () => {
    await control('POST', 'reset');
    const { result, requests } = await call(server, 'keys_get_key', { 'key-id': 'k1' });
    assert.equal(result.isError, false, text(result));
    assert.equal(result.structuredContent.alias, 'first key');
    assert.deepEqual(JSON.parse(text(result)), result.structuredContent);
    assert.deepEqual(requests.map((r) => `${r.method} ${r.path}`), ['GET /vorn/keys/k1']);
  });

  await t.test('a POST sends its body', async () => {
    const { result, requests } = await call(server, 'keys_create_key', { body: { alias: 'from mcp', rate: 7 } });
    assert.equal(result.isError, false, text(result));
    assert.equal(requests.length, 1);
    assert.equal(requests[0].method, 'POST');
    assert.deepEqual(JSON.parse(requests[0].body), { alias: 'from mcp', rate: 7 });
  });

  await t.test('a dry run sends nothing and masks the credential', async () => {
    const { result, requests } = await call(server, 'keys_delete_key', { 'key-id': 'k1', dry_run: true });
    assert.equal(result.isError, false, text(result));
    assert.equal(result.structuredContent.method, 'DELETE');
    assert.equal(result.structuredContent.url, `${gateway}/vorn/keys/k1`);
    assert.equal(result.structuredContent.headers.Authorization, '***');
    assert.deepEqual(requests, []);
  });

  await t.test('all pages come back as one list', async () => {
    const { result, requests } = await call(server, 'oauth_get_o_auth_client_tokens', {
      'api-id': 'httpbin', 'key-name': 'client-1', all_pages: true,
    });
    assert.equal(result.isError, false, text(result));
    assert.equal(result.structuredContent.result.length, 25);
    assert.ok(requests.length > 1, `${requests.length} requests`);
  });

  await t.test('a bad enum value is refused before anything is sent', async () => {
    const { result, requests } = await call(server, 'certs_list_certs', { mode: 'full' });
    assert.equal(result.isError, true);
    assert.equal(text(result), 'invalid value "full" for --mode: must be one of detailed');
    assert.equal(result.structuredContent.error.kind, 'general');
    assert.deepEqual(requests, []);
  });

  await t.test('an argument the tool does not have is a usage error', async () => {
    const { result, requests } = await call(server, 'keys_get_key', { 'key-id': 'k1', hostname: 'elsewhere.test' });
    assert.equal(result.isError, true);
    assert.equal(result.structuredContent.error.kind, 'usage');
    assert.deepEqual(requests, []);
  });

  await t.test('an error answer carries its status', async () => {
    const { result } = await call(server, 'keys_get_key', { 'key-id': 'nope' });
    assert.equal(result.isError, true);
    assert.equal(result.structuredContent.error.kind, 'api_error');
    assert.equal(result.structuredContent.error.status, 404);
    assert.match(text(result), /HTTP 404/);
  });

  await t.test('the server keeps running after failures', async () => {
    const { result } = await call(server, 'keys_get_key', { 'key-id': 'k2' });
    assert.equal(result.isError, false, text(result));
  });
});

test('a call without a stored credential is not authenticated', async () => {
  const empty = fs.mkdtempSync(path.join(os.tmpdir(), 'vorn-mcp-'));
  try {
    const { client } = await connect([], { VORN_CONFIG_DIR: empty });
    await control('DELETE', 'requests');
    const result = await client.callTool({ name: 'keys_list_keys', arguments: {} });
    assert.equal(result.isError, true);
    assert.equal(result.structuredContent.error.kind, 'not_authenticated');
    assert.match(text(result), /not logged in/);
    assert.deepEqual(await logged(), []);
  } finally {
    fs.rmSync(empty, { recursive: true, force: true });
  }
});
