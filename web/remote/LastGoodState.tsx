// Keeps the phone page on screen when drawing a state fails: React unmounts a tree that throws
// while rendering, which would leave the phone blank until a reload, in the middle of a show.
// Instead the page goes on showing the last state that did draw, and tries each new state as
// it arrives (the next read, or the user's next touch).
import { Component, type ReactNode } from 'react';

interface Props<T> {
  value: T;
  draw(value: T): ReactNode;
}

interface State<T> {
  seen: T;
  failed: boolean;
}

export class LastGoodState<T> extends Component<Props<T>, State<T>> {
  /** The last value whose drawing reached the screen. */
  private good: { value: T } | null = null;

  constructor(props: Props<T>) {
    super(props);
    this.state = { seen: props.value, failed: false };
  }

  static getDerivedStateFromProps<T>(props: Props<T>, state: State<T>): Partial<State<T>> | null {
    // a new value gets its own chance
    return props.value === state.seen ? null : { seen: props.value, failed: false };
  }

  static getDerivedStateFromError(): { failed: boolean } {
    return { failed: true };
  }

  componentDidCatch(error: unknown): void {
    console.warn('[remoto] estado não desenhado:', error instanceof Error ? error.message : error);
  }

  componentDidMount(): void {
    this.keep();
  }

  componentDidUpdate(): void {
    this.keep();
  }

  private keep(): void {
    if (!this.state.failed) this.good = { value: this.props.value };
  }

  render(): ReactNode {
    if (!this.state.failed) return this.props.draw(this.props.value);
    // the last good state gets its own boundary: should it fail too, a plain line stays
    return <Fallback>{this.good ? this.props.draw(this.good.value) : null}</Fallback>;
  }
}

class Fallback extends Component<{ children: ReactNode }, { failed: boolean }> {
  state = { failed: false };

  static getDerivedStateFromError(): { failed: boolean } {
    return { failed: true };
  }

  render(): ReactNode {
    return this.state.failed || this.props.children === null ? (
      <div className="procurando">Procurando o palco…</div>
    ) : (
      this.props.children
    );
  }
}
