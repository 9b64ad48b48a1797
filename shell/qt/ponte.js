// Injected at document creation into every page of the program. Defines the bridge
// synchronously; calls made before the web channel is up wait in a queue.
(function () {
  'use strict';
  if (window.__PRISMOTRON__) return;
  var canal = null;
  var fila = [];
  var pendentes = {};
  var ouvintes = {};
  var proximo = 1;

  function quandoPronto(fn) {
    if (canal) fn(canal);
    else fila.push(fn);
  }

  function invoke(comando, args) {
    return new Promise(function (resolve, reject) {
      var id = String(proximo++);
      pendentes[id] = { resolve: resolve, reject: reject };
      var texto;
      try {
        texto = JSON.stringify(args === undefined ? {} : args);
      } catch (e) {
        delete pendentes[id];
        reject(String(e));
        return;
      }
      quandoPronto(function (p) {
        p.invocar(id, String(comando), texto);
      });
    });
  }

  function listen(evento, handler) {
    var lista = ouvintes[evento] || (ouvintes[evento] = []);
    var registro = { handler: handler };
    lista.push(registro);
    return Promise.resolve(function () {
      var i = lista.indexOf(registro);
      if (i >= 0) lista.splice(i, 1);
    });
  }

  Object.defineProperty(window, '__PRISMOTRON__', {
    value: Object.freeze({ core: Object.freeze({ invoke: invoke }), event: Object.freeze({ listen: listen }) }),
    enumerable: false,
    configurable: false,
    writable: false,
  });

  function ligar() {
    new QWebChannel(qt.webChannelTransport, function (ch) {
      var p = ch.objects.ponte;
      p.resposta.connect(function (id, ok, json) {
        var espera = pendentes[id];
        if (!espera) return;
        delete pendentes[id];
        if (ok) espera.resolve(JSON.parse(json));
        else espera.reject(json);
      });
      p.evento.connect(function (nome, json) {
        var lista = (ouvintes[nome] || []).slice();
        var payload = JSON.parse(json);
        for (var i = 0; i < lista.length; i++) {
          try {
            lista[i].handler({ payload: payload });
          } catch (e) {
            console.error(e);
          }
        }
      });
      canal = p;
      var esperando = fila;
      fila = [];
      for (var i = 0; i < esperando.length; i++) esperando[i](p);
    });
  }

  // A primary click without Command or Option on a link that opens in a new window
  // (target _blank, or any link with Control or Shift held) goes to the system's browser
  // or mail program instead.
  var EXTERNOS = /^(https?|mailto|tel):$/i;
  document.addEventListener(
    'click',
    function (e) {
      if (e.defaultPrevented || e.button !== 0 || e.metaKey || e.altKey) return;
      var a = e.target && e.target.closest ? e.target.closest('a[href]') : null;
      if (!a) return;
      var novaJanela = a.target === '_blank' || e.ctrlKey || e.shiftKey;
      if (!novaJanela || !EXTERNOS.test(a.protocol)) return;
      e.preventDefault();
      quandoPronto(function (p) {
        p.abrirLink(a.href);
      });
    },
    true,
  );

  if (typeof qt !== 'undefined' && qt.webChannelTransport) ligar();
  else document.addEventListener('DOMContentLoaded', ligar);
})();
