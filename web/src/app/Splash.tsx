// Shown until the vault has been prepared; keeps its light colours in both looks.

export function Splash() {
  return (
    <div className="h-screen flex flex-col items-center justify-center bg-cream-100 animate-fade-in">
      <div className="text-5xl mb-4" aria-hidden="true">
        🦊
      </div>
      <p className="font-display font-semibold text-lg text-terracotta-500">Loading Kelvane…</p>
    </div>
  );
}
