// The two functions a slice is built with, narrowed to the fields the slice owns or reads, so
// each slice's file shows what it touches and nothing imports the whole store's type.

/** zustand's `set`: a partial record, or a function of the current fields that returns one. */
export type SetFields<S> = (partial: Partial<S> | ((s: S) => Partial<S>)) => void;

/** zustand's `get`. */
export type GetFields<S> = () => S;
