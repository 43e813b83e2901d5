// The shell's plugins as the page sees them, faked on the Node side: the
// settings store is a real JSON file in the test's data folder, the other
// plugins record what the page asked of them.
import fs from 'node:fs';
import path from 'node:path';

export class FakePlugins {
  constructor(dataDir, options = {}) {
    this.dataDir = dataDir;
    this.update = options.update ?? null; // the updater's answer to check
    this.updatesSetUp = options.updatesSetUp ?? true; // false: a build with no update source
    this.visible = options.visible ?? true; // the main window's visibility
    this.permissionGranted = options.permissionGranted ?? true;
    this.permissionAnswer = options.permissionAnswer ?? 'granted';
    // The refusal of download_and_install, or null when installs succeed.
    this.installFailure = options.installFailure ?? null;
    this.platform = options.platform ?? 'linux';
    // Store commands refused with this text, by command name ("load", "save", ...).
    this.storeFailures = options.storeFailures ?? {};
    this.autostart = false;
    this.notifications = [];
    this.installs = [];
    this.restarts = 0;
    this.windowActions = [];
    this.calls = [];
    this.stores = new Map();
    this.nextRid = 1;
  }

  storeFile(name) {
    const file = path.resolve(this.dataDir, name);
    if (!file.startsWith(path.resolve(this.dataDir) + path.sep)) throw 'store path outside the data folder';
    return file;
  }

  // Writes a store file before the page starts.
  seedStore(name, values) {
    fs.writeFileSync(this.storeFile(name), JSON.stringify(values));
  }

  readStore(name) {
    const file = this.storeFile(name);
    return fs.existsSync(file) ? JSON.parse(fs.readFileSync(file, 'utf8')) : {};
  }

  callsOf(cmd) {
    return this.calls.filter((c) => c.cmd === cmd);
  }

  store(rid) {
    const s = this.stores.get(rid);
    if (!s) throw 'resource id is invalid';
    return s;
  }

  // Answers one plugin command; throws the error text for a refusal.
  handle(cmd, args) {
    this.calls.push({ cmd, args });
    const [plugin, command] = cmd.slice('plugin:'.length).split('|');
    if (plugin === 'store' && this.storeFailures[command]) throw this.storeFailures[command];
    switch (`${plugin}|${command}`) {
      case 'store|load': {
        const rid = this.nextRid++;
        this.stores.set(rid, { name: args.path, values: this.readStore(args.path) });
        return rid;
      }
      case 'store|get': {
        const { values } = this.store(args.rid);
        return Object.hasOwn(values, args.key) ? [values[args.key], true] : [null, false];
      }
      case 'store|set':
        this.store(args.rid).values[args.key] = args.value;
        return null;
      case 'store|delete': {
        const { values } = this.store(args.rid);
        const had = Object.hasOwn(values, args.key);
        delete values[args.key];
        return had;
      }
      case 'store|save': {
        const s = this.store(args.rid);
        fs.writeFileSync(this.storeFile(s.name), JSON.stringify(s.values));
        return null;
      }
      case 'notification|is_permission_granted':
        return this.permissionGranted;
      case 'notification|request_permission':
        return this.permissionAnswer;
      case 'notification|notify':
        this.notifications.push(args.options);
        return null;
      case 'updater|check':
        if (!this.updatesSetUp) return { setUp: false };
        return this.update ? { rid: this.nextRid++, available: true, ...this.update } : null;
      case 'updater|download_and_install':
        this.installs.push(args.rid);
        if (this.installFailure) throw this.installFailure;
        return null;
      case 'process|restart':
        this.restarts += 1;
        return null;
      case 'window|is_visible':
        return this.visible;
      case 'window|minimize':
      case 'window|start_dragging':
        this.windowActions.push(command);
        return null;
      case 'window|hide':
        this.windowActions.push(command);
        this.visible = false;
        return null;
      case 'os|platform':
        return this.platform;
      case 'app|version':
        return '0.17.26';
      case 'autostart|is_enabled':
        return this.autostart;
      case 'autostart|enable':
        this.autostart = true;
        return null;
      case 'autostart|disable':
        this.autostart = false;
        return null;
      default:
        throw `${cmd} not allowed`;
    }
  }
}
