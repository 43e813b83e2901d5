// Looks for a newer version and offers it. Any failure along the way (no
// network, a bad feed, a failing permission or visibility query) ends the
// check quietly; the next one runs an hour later.
import { toast } from 'svelte-sonner';
import { Update, check } from './shell/updater.js';
import { isPermissionGranted, requestPermission, sendNotification } from './shell/notification.js';
import { isVisible } from './shell/window.js';
import { relaunch } from './shell/process.js';

export const UPDATE_CHECK_PERIOD_MS = 3_600_000;

async function notificationsPermitted() {
  if (await isPermissionGranted()) return true;
  return (await requestPermission()) === 'granted';
}

async function installUpdate(update) {
  await update.downloadAndInstall();
}

// A failed install says so and offers the update again at once, instead of
// leaving the user without it until the next hourly check.
function offer(update) {
  toast.info('Update Available', {
    description: `A new version of Tamolu is available, install version ${update.version}.`,
    duration: Number.POSITIVE_INFINITY,
    action: {
      label: 'Install',
      onClick: () => {
        const installed = installUpdate(update);
        // Restart only once the toast shows the install as done.
        toast.promise(installed, {
          loading: 'Installing new version',
          success: 'Installed',
          error: (error) => `The update could not be installed: ${String(error)}`,
        });
        installed
          .then(() => relaunch())
          .catch((error) => {
            console.error(error);
            offer(update);
          });
      },
    },
  });
}

export async function checkForUpdate() {
  try {
    const permitted = await notificationsPermitted();
    const update = await check();
    if (!(update instanceof Update)) return;
    if (permitted && !(await isVisible())) {
      // The toast below still offers the update when the notification fails.
      await sendNotification({
        title: 'Tamolu Update Available',
        body: `Hey, version ${update.version} is available to install.`,
      }).catch((error) => console.error(error));
    }
    offer(update);
  } catch (error) {
    console.error(error);
  }
}
