// Media the page imported lives at blob: URLs; the store gives each back when the record that
// held it goes, so a long show does not keep every file it ever played.
export function revokeBlobUrl(url: string | null | undefined): void {
  if (url && url.startsWith('blob:')) {
    try {
      URL.revokeObjectURL(url);
    } catch {
      /* already released */
    }
  }
}
