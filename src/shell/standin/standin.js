// Stand-in page: asks the native side for the categories and lists the
// events it is sent, through the bridge that the shell injects.
const bridge = window.__TAMOLU__;
const answer = document.getElementById('answer');
const events = document.getElementById('events');

bridge.invoke('select_categories', {}).then(
  (categories) => {
    answer.dataset.state = 'ok';
    answer.textContent = JSON.stringify(categories, null, 2);
  },
  (error) => {
    answer.dataset.state = 'error';
    answer.textContent = String(error);
  },
);

for (const name of ['updateData', 'newWindowData', 'idleDetected']) {
  bridge.listen(name, (event) => {
    const item = document.createElement('li');
    item.className = 'event';
    item.dataset.event = event.event;
    item.textContent = `${event.event}: ${JSON.stringify(event.payload)}`;
    events.append(item);
  });
}
