// The desktop bridge's call mechanism. The host injects `__tessalineHost` into the page
// before any page script runs; every call is answered asynchronously with a value or a message.

interface HostBridge {
  invoke(cmd: string, args: Record<string, unknown>): Promise<unknown>;
}

declare global {
  interface Window {
    __tessalineHost?: HostBridge;
  }
}

/** Call one host operation by name; a refusal rejects with an Error carrying the host's message. */
export async function invoke<T>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  const bridge = window.__tessalineHost;
  if (!bridge) throw new Error('The desktop host is not available.');
  try {
    return (await bridge.invoke(cmd, args)) as T;
  } catch (error) {
    throw new Error(error instanceof Error ? error.message : String(error), { cause: error });
  }
}
