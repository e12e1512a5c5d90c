// Talks to the agent server with the protocol's own TypeScript client over
// streamable HTTP: connect with the bearer token, list the tools, call
// list_windows. Exits non-zero with the reason on any mismatch.
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StreamableHTTPClientTransport } from "@modelcontextprotocol/sdk/client/streamableHttp.js";

const [port, token, expectedWindows] = process.argv.slice(2);

function check(condition, message) {
  if (!condition) {
    console.error("FAIL: " + message);
    process.exit(1);
  }
}

const transport = new StreamableHTTPClientTransport(new URL(`http://127.0.0.1:${port}/mcp`), {
  requestInit: { headers: { Authorization: `Bearer ${token}` } },
});
const client = new Client({ name: "ordivo-test", version: "1.0.0" });
await client.connect(transport);
check(client.getServerVersion()?.name === "ordivo", "server name");
check(client.getInstructions()?.startsWith("Ordivo sees the windows"), "instructions");

const { tools } = await client.listTools();
check(tools.length === 9, `9 tools, got ${tools.length}`);
check(tools[0].name === "list_windows" && tools[8].name === "get_pointed", "tool order");
check(tools[5].inputSchema.required[0] === "path", "frame_capture requires path");

const result = await client.callTool({ name: "list_windows", arguments: {} });
check(!result.isError, "list_windows succeeded");
const windows = JSON.parse(result.content[0].text);
check(windows.length === Number(expectedWindows), `${expectedWindows} windows, got ${windows.length}`);
check(windows.every((w) => typeof w.window_id === "number" && w.app.startsWith("App ") && w.title.startsWith("Documento ")), "window fields");

const unknown = await client.callTool({ name: "nope", arguments: {} });
check(unknown.isError && unknown.content[0].text === "Unknown tool nope.", "unknown tool");

await client.close();
console.log(`ok: ${tools.length} tools, ${windows.length} windows`);
