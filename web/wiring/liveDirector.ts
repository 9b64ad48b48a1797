// The desk page's one director: fed with every audio frame of the page and started over on
// every change of live mode. Only the desk runs it; the projection window follows the effect
// the desk publishes.
import { useEffect } from 'react';
import { useStore } from '../shared/store';
import { liveAudioFeed } from './AudioWiring';
import { LiveDirector, resetOnLiveModeChange, type LevelsFrame } from '../visual/live/director';

const director = new LiveDirector(useStore);

export function feedLiveDirector(levels: LevelsFrame): void {
  director.feed(levels, performance.now());
}

export function resetLiveDirector(): void {
  director.reset(performance.now());
}

export function useLiveDirector(): void {
  useEffect(() => {
    const stop = resetOnLiveModeChange(useStore, director, () => performance.now());
    liveAudioFeed.current = feedLiveDirector;
    return () => {
      stop();
      if (liveAudioFeed.current === feedLiveDirector) liveAudioFeed.current = null;
    };
  }, []);
}
