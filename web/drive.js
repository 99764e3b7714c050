// Drive D: in the browser's database, read on demand (and the settings,
// a drive of this kind of their own, web/page.js). At the start only
// the directory is read: names, modes, dates and sizes, with no contents.
// Every file is made in memory as a placeholder that lists and stats as
// stored but cannot be opened; its contents come from the database the
// first time the program opens it (host/WebMain.cpp's hook before an open)
// or the page reads it. Storing writes only what changed, never a
// placeholder's empty contents.
//
// The records are IDBFS's ({timestamp, mode, contents}, keyed by path, in
// its database for the mount point), so the files of the page before this
// one, and settings IDBFS stored itself, are read as they are. Beside them one record holds the directory;
// it has no timestamp, so IDBFS's own listing (the timestamp index) never
// sees it, and a record it does not list (one written without it) is read
// whole once. The keys come in one request: a cursor's step per file would
// make the start grow with the files again.
'use strict';

window.ZuvrolDrive = function (module, root) {
  const fs = module.FS;
  const storeName = module.IDBFS.DB_STORE_NAME;
  const directoryKey = 'zuvrol:directory';
  const ioError = 29;  // EIO: a placeholder opened before its contents came
  let db = null;
  let stored = {};  // path -> {mode, mtime, size}: what the database holds
  let plainOps = null, placeholderOps = null;
  const drive = { bytesRead: 0 };

  const request = (r) => new Promise((resolve, reject) => {
    r.onsuccess = () => resolve(r.result);
    r.onerror = () => reject(r.error);
  });
  const files = (mode) => db.transaction([storeName], mode).objectStore(storeName);
  const sameEntry = (a, b) => !!a && a.mode === b.mode && a.mtime === b.mtime && a.size === b.size;

  // A placeholder's operations are the file's own, except that an open
  // fails and only a truncation to nothing (a file written anew) is taken.
  function opsFor(node) {
    if (!plainOps) {
      plainOps = { node: node.node_ops, stream: node.stream_ops };
      placeholderOps = {
        node: Object.assign({}, plainOps.node, {
          setattr: (n, attr) => {
            if (n.zuvrolPending && attr.size !== undefined) {
              if (attr.size !== 0) throw new fs.ErrnoError(ioError);
              becomeFile(n, null);
            }
            plainOps.node.setattr(n, attr);
          },
        }),
        stream: Object.assign({}, plainOps.stream, {
          open: (stream) => {
            if (stream.node.zuvrolPending) throw new fs.ErrnoError(ioError);
            if (plainOps.stream.open) plainOps.stream.open(stream);
          },
        }),
      };
    }
    return placeholderOps;
  }

  function becomeFile(node, contents) {
    node.zuvrolPending = false;
    node.contents = contents;
    node.usedBytes = contents ? contents.length : 0;
    node.node_ops = plainOps.node;
    node.stream_ops = plainOps.stream;
  }

  function setMeta(path, entry) {
    fs.chmod(path, entry.mode);
    fs.utime(path, entry.mtime, entry.mtime);
  }

  function makePlaceholder(path, entry) {
    if (fs.isDir(entry.mode)) {
      fs.mkdirTree(path);
    } else {
      fs.writeFile(path, new Uint8Array(0));
      const node = fs.lookupPath(path).node;
      const ops = opsFor(node);
      node.node_ops = ops.node;
      node.stream_ops = ops.stream;
      node.contents = null;
      node.usedBytes = entry.size;
      node.zuvrolPending = true;
      node.zuvrolKey = path;
    }
    setMeta(path, entry);
  }

  function restore(path, record) {
    const entry = { mode: record.mode, mtime: record.timestamp.getTime(), size: 0 };
    if (fs.isDir(record.mode)) {
      fs.mkdirTree(path);
    } else {
      const contents = new Uint8Array(record.contents || 0);
      fs.writeFile(path, contents, { canOwn: true });
      drive.bytesRead += contents.length;
      entry.size = contents.length;
    }
    setMeta(path, entry);
    return entry;
  }

  // The directory, and the records it does not describe read whole.
  drive.open = async () => {
    db = await new Promise((resolve, reject) =>
      module.IDBFS.getDB(root, (error, opened) => (error ? reject(error) : resolve(opened))));
    const store = files('readonly');
    const directory = await request(store.get(directoryKey));
    const listed = (directory && directory.entries) || {};
    // In key order: parents before their children.
    const keys = await request(store.getAllKeys());
    const unlisted = [];
    for (const path of keys) {
      if (typeof path !== 'string' || !path.startsWith(root + '/')) continue;
      const entry = listed[path];
      if (entry) {
        makePlaceholder(path, entry);
        stored[path] = entry;
      } else {
        unlisted.push(path);
      }
    }
    for (const path of unlisted) {
      const record = await request(files('readonly').get(path));
      if (record) stored[path] = restore(path, record);
    }
    if (unlisted.length) {
      stored[directoryKey] = null;  // rewrite the directory
      await drive.store();
    }
  };

  function nodeAt(path) {
    try {
      return fs.lookupPath(path).node;
    } catch (error) {
      return null;
    }
  }

  async function fetchNode(node) {
    if (!node || !node.zuvrolPending) return;
    const record = await request(files('readonly').get(node.zuvrolKey));
    // Written anew meanwhile, or gone from the database: left as it is.
    if (!node.zuvrolPending || !record || !record.contents) return;
    const contents = new Uint8Array(record.contents);
    becomeFile(node, contents);
    drive.bytesRead += contents.length;
    // A record changed without the directory keeps its own date.
    if (record.timestamp instanceof Date) node.timestamp = record.timestamp.getTime();
  }

  drive.pending = (path) => {
    const node = nodeAt(path);
    return !!(node && node.zuvrolPending);
  };
  // The file's contents in memory: at once when they are there.
  drive.fetch = (path) => {
    const node = nodeAt(path);
    return node && node.zuvrolPending ? fetchNode(node) : Promise.resolve();
  };

  function localEntries() {
    const found = {};
    const walk = (directory) => {
      for (const name of fs.readdir(directory)) {
        if (name === '.' || name === '..') continue;
        const path = directory + '/' + name;
        const node = fs.lookupPath(path).node;
        const isDir = fs.isDir(node.mode);
        if (!isDir && !fs.isFile(node.mode)) continue;
        found[path] = { node, entry: { mode: node.mode, mtime: node.timestamp, size: isDir ? 0 : node.usedBytes } };
        if (isDir) walk(path);
      }
    };
    walk(root);
    return found;
  }

  // What changed since the last store goes to the database in one
  // transaction with the directory.
  drive.store = async () => {
    if (!db) return;
    let local = localEntries();
    // A placeholder renamed or changed is written under its new name with
    // its contents, so they are read first.
    const moved = Object.entries(local).filter(([path, { node, entry }]) =>
      node.zuvrolPending && (node.zuvrolKey !== path || !sameEntry(stored[path], entry)));
    if (moved.length) {
      for (const [, { node }] of moved) await fetchNode(node);
      local = localEntries();
    }
    const store = files('readwrite');
    const finished = new Promise((resolve, reject) => {
      store.transaction.oncomplete = resolve;
      store.transaction.onerror = store.transaction.onabort =
        () => reject(store.transaction.error || new Error('the database refused the files'));
    });
    const next = {};
    let changed = false;
    for (const [path, { node, entry }] of Object.entries(local)) {
      if (node.zuvrolPending && node.zuvrolKey !== path) continue;  // unreadable: lost
      next[path] = entry;
      if (node.zuvrolPending || sameEntry(stored[path], entry)) continue;
      const record = { timestamp: new Date(entry.mtime), mode: entry.mode, size: entry.size };
      if (!fs.isDir(entry.mode)) {
        record.contents = node.contents ? new Uint8Array(node.contents.subarray(0, node.usedBytes))
                                        : new Uint8Array(0);
      }
      store.put(record, path);
      changed = true;
    }
    for (const path of Object.keys(stored)) {
      if (next[path] || path === directoryKey) continue;
      store.delete(path);
      changed = true;
    }
    for (const path of Object.keys(next)) if (!sameEntry(stored[path], next[path])) changed = true;
    if (changed || directoryKey in stored) store.put({ entries: next }, directoryKey);
    await finished;
    stored = next;
  };

  return drive;
};

// The databases of the drive and of the settings, opened as the page
// starts, while the program is fetched and compiled: in a fresh profile
// making them is a good part of the start. They are opened as IDBFS opens
// them (its version, store and index) and handed to it before its first
// use; when its version is another, or an open fails, IDBFS opens its own.
window.ZuvrolDrive.early = { version: 21, storeName: 'FILE_DATA', opened: {}, absent: null };
window.ZuvrolDrive.openEarly = (names) => {
  lookForDatabases(names);
  return Promise.all(names.map(openOneEarly));
};
// Whether none of the databases was there as the page started (a first
// visit): then there is nothing to list, and opening them, which in a
// fresh profile takes a good part of the start, need not hold it up.
// Asked before they are opened; an answer that comes after an open has
// made one lists it, and the start waits as on any other visit.
function lookForDatabases(names) {
  const early = window.ZuvrolDrive.early;
  if (early.absent) return;
  try {
    early.absent = indexedDB.databases()
      .then((found) => !found.some((database) => names.includes(database.name)), () => false);
  } catch (error) {
    early.absent = Promise.resolve(false);
  }
}
// A promise of true for the first start of a first visit; false for every
// other start, or when the browser cannot tell.
window.ZuvrolDrive.takeFirstVisit = () => {
  const early = window.ZuvrolDrive.early;
  const first = early.absent || Promise.resolve(false);
  early.absent = Promise.resolve(false);
  return first;
};
function openOneEarly(name) {
  const early = window.ZuvrolDrive.early;
  if (!early.opened[name]) {
    early.opened[name] = new Promise((resolve) => {
      let opening;
      try {
        opening = indexedDB.open(name, early.version);
      } catch (error) {
        resolve(null);
        return;
      }
      opening.onupgradeneeded = () => {
        const store = opening.result.objectStoreNames.contains(early.storeName)
          ? opening.transaction.objectStore(early.storeName) : opening.result.createObjectStore(early.storeName);
        if (!store.indexNames.contains('timestamp')) store.createIndex('timestamp', 'timestamp', { unique: false });
      };
      opening.onsuccess = () => resolve(opening.result);
      opening.onerror = opening.onblocked = () => resolve(null);
    });
  }
  return early.opened[name];
}
// Gives the module's IDBFS the databases opened early, once they are.
window.ZuvrolDrive.handEarly = async function (module, names) {
  const early = window.ZuvrolDrive.early;
  const dbs = await window.ZuvrolDrive.openEarly(names);
  if (module.IDBFS.DB_VERSION !== early.version || module.IDBFS.DB_STORE_NAME !== early.storeName) return;
  names.forEach((name, i) => {
    if (dbs[i] && !module.IDBFS.dbs[name]) module.IDBFS.dbs[name] = dbs[i];
  });
};
