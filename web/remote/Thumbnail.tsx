// An effect thumbnail in a box of fixed proportions, so tiles never jump when images arrive.
export function Thumbnail({ src, icone }: { src?: string; icone?: string }) {
  return (
    <span className="mini" aria-hidden="true">
      {src ? (
        <img src={src} alt="" loading="lazy" decoding="async" />
      ) : (
        <span className="mini-icone">{icone ?? '◉'}</span>
      )}
    </span>
  );
}
