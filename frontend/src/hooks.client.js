// Unexpected errors go to the console; the page shows only its status and a
// plain "Internal Error", never the error's own text.
export function handleError({ error }) {
  console.error(error);
  return { message: 'Internal Error' };
}
