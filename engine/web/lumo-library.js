// The page's side of the browser platform: transfers, reachability, the instance lock, the
// clipboard and downloads. Linked into lumo.js.
mergeInto(LibraryManager.library, {
  // SDL's sound resumes its audio context at the first tap through autoResumeAudioContext, which
  // it does not ask to be linked itself.
  lumo_page_start_transfer__deps: ['malloc', 'free', '$autoResumeAudioContext', '$dynCall'],
  lumo_page_start_transfer: function (id, urlPtr, connectSeconds, totalSeconds, maxBytes, bodyPtr, bodyLength,
                                      typePtr, toEnd) {
    var url = UTF8ToString(urlPtr);
    // A POST's body, copied out of the program's memory before anything can move it.
    var posted = bodyLength >= 0 ? HEAPU8.slice(bodyPtr, bodyPtr + bodyLength) : null;
    var contentType = posted ? UTF8ToString(typePtr) : '';
    var started = performance.now();
    var xhr = new XMLHttpRequest();
    var ended = false;
    var heard = false;
    var connectTimer = 0;
    function finish(status, error, bytes) {
      if (ended) return;
      ended = true;
      clearTimeout(connectTimer);
      var errorPtr = 0, bodyOut = 0, length = bytes ? bytes.length : 0;
      if (error) {
        var size = lengthBytesUTF8(error) + 1;
        errorPtr = _malloc(size);
        stringToUTF8(error, errorPtr, size);
      }
      if (length) {
        bodyOut = _malloc(length);
        HEAPU8.set(bytes, bodyOut);
      }
      Module['_lumo_http_finished'](id, status, errorPtr, bodyOut, length, performance.now() - started);
      if (errorPtr) _free(errorPtr);
      if (bodyOut) _free(bodyOut);
    }
    function answered(status, statusText, bytes) {
      if (bytes.length > maxBytes) return finish(0, 'body too large', null);
      var ok = status >= 200 && status <= 299;
      finish(status, ok ? '' : ('HTTP ' + status + (statusText ? ' ' + statusText : '')), bytes);
    }
    function send() {
      if (posted) xhr.setRequestHeader('Content-Type', contentType);
      xhr.send(posted);
    }
    if (toEnd) {
      // A synchronous request may carry no time limit nor binary type: the bytes come as text,
      // one character each.
      xhr.open(posted ? 'POST' : 'GET', url, false);
      xhr.overrideMimeType('text/plain; charset=x-user-defined');
      try {
        send();
      } catch (e) {
        return finish(0, "Couldn't connect to server", null);
      }
      var text = xhr.responseText || '';
      var body = new Uint8Array(text.length);
      for (var i = 0; i < text.length; ++i) body[i] = text.charCodeAt(i) & 0xff;
      return answered(xhr.status, xhr.statusText, body);
    }
    function stop(error) {
      if (ended) return;
      xhr.abort();
      finish(0, error, null);
    }
    xhr.open(posted ? 'POST' : 'GET', url);
    xhr.responseType = 'arraybuffer';
    xhr.timeout = Math.max(1, Math.round(totalSeconds * 1000));
    connectTimer = setTimeout(function () { if (!heard) stop('Timeout was reached'); },
                              Math.max(1, Math.round(connectSeconds * 1000)));
    xhr.onreadystatechange = function () {
      if (xhr.readyState >= 2) heard = true;
      if (!Module['_lumo_http_wanted'](id)) stop('disposed');
    };
    xhr.onprogress = function (e) {
      if (!Module['_lumo_http_wanted'](id)) return stop('disposed');
      // A declared length over the bound fails before the body; the bytes so far bound the rest.
      if ((e.lengthComputable && e.total > maxBytes) || e.loaded > maxBytes) stop('body too large');
    };
    xhr.ontimeout = function () { finish(0, 'Timeout was reached', null); };
    xhr.onerror = function () { finish(0, "Couldn't connect to server", null); };
    xhr.onabort = function () { finish(0, 'disposed', null); };
    xhr.onload = function () { answered(xhr.status, xhr.statusText, new Uint8Array(xhr.response || new ArrayBuffer(0))); };
    send();
  },

  lumo_page_online: function () { return navigator.onLine ? 1 : 0; },

  lumo_page_lock_held_elsewhere: function () { return Module['lumoLockHeldElsewhere'] ? 1 : 0; },

  lumo_page_copy_text: function (textPtr) {
    var text = UTF8ToString(textPtr);
    if (navigator.clipboard && navigator.clipboard.writeText) {
      navigator.clipboard.writeText(text).catch(function (e) { console.warn('lumo: clipboard refused: ' + e); });
    } else {
      console.warn('lumo: this browser has no clipboard to write to');
    }
  },

  lumo_page_offer_download: function (filePtr, namePtr) {
    var bytes;
    try {
      bytes = FS.readFile(UTF8ToString(filePtr));
    } catch (e) {
      return 0;
    }
    var url = URL.createObjectURL(new Blob([bytes], { type: 'image/png' }));
    var link = document.createElement('a');
    link.href = url;
    link.download = UTF8ToString(namePtr);
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () { URL.revokeObjectURL(url); }, 10000);
    return 1;
  },
});
